// Time scales of the engine: calendar date to Julian day, delta T (TT - UT,
// seconds) and TDB - TT (seconds, Fairhead & Bretagnon 1990 leading terms).
// Julian days are 64-bit floats; UT, TT and TDB days differ only by name.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>

namespace tellavor::astronomy {

// Why calendar_to_jd refused its arguments, in the order of its checks.
enum class TimeError {
  InvalidDate,  // no such calendar date or time of day
  NonFinite,    // a time argument is not finite
  OutOfRange,   // outside the supported years 0 to 2300
};

// The debug form used inside messages: the variant name ("OutOfRange").
std::string_view debug_form(TimeError e) noexcept;

// Julian day of a calendar date at Greenwich, `hours` the time of day.
// Julian calendar before 15 October 1582, Gregorian from then on; years
// 0 to 2300. A time of day that rounds up to 24 h stays on its own day.
std::expected<double, TimeError> calendar_to_jd(std::int32_t year, std::uint8_t month,
                                                std::uint8_t day, double hours) noexcept;

// Delta T = TT - UT in seconds at the Julian day `jd` (UT). Defined for
// every finite day: a spline before 1955, a yearly table 1953-2033 and a
// parabola after; NaN in, NaN out. Allocates nothing.
double delta_t(double jd) noexcept;

// TDB - TT in seconds at the geocentre for a TT Julian day (76 terms).
double tdb_minus_tt(double jd_tt) noexcept;

}  // namespace tellavor::astronomy
