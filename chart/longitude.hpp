// Exact ecliptic longitudes: whole arcseconds plus decimal fraction digits, with a
// 64-bit float copy in degrees for drawing. House order, coincidence and aspect orbs
// are decided on the exact value only, with schoolbook decimal arithmetic.
#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tellavor::chart {

// An exact number of arcseconds: `arcseconds` + 0.`fraction`. The fraction digits
// (0..9, most significant first) never end in 0, so equal numbers have equal fields.
struct ExactArcseconds {
  std::vector<std::uint8_t> fraction;
  std::uint32_t arcseconds = 0;

  // Numeric order: whole arcseconds first, then the fraction digits as texts.
  friend std::strong_ordering operator<=>(const ExactArcseconds& a, const ExactArcseconds& b);
  friend bool operator==(const ExactArcseconds& a, const ExactArcseconds& b);
};

// A position on the chart. Fields in the order fraction, arcseconds (the exact value,
// inherited), degrees (float copy for drawing), arc_minutes (degrees × 60, rounded down).
// Comparison operators compare the exact value only.
struct Longitude : ExactArcseconds {
  double degrees = 0.0;
  std::uint32_t arc_minutes = 0;
};

inline constexpr std::uint32_t FULL_CIRCLE_ARCSECONDS = 1296000;
inline constexpr std::uint32_t HALF_CIRCLE_ARCSECONDS = 648000;
// The largest 64-bit float below 360.
inline constexpr double LARGEST_DEGREES_BELOW_360 = 359.99999999999994;

enum class DmsComponent : std::uint8_t { Longitude = 0, Degree = 1, Minute = 2, Second = 3 };
enum class DmsFault : std::uint8_t {
  InvalidDecimal = 0,
  FractionNotLast = 1,
  ComponentOutOfRange = 2,
  SecondsRequireMinutes = 3,
};

struct DmsError {
  DmsComponent component = DmsComponent::Longitude;
  DmsFault fault = DmsFault::InvalidDecimal;
  friend bool operator==(const DmsError&, const DmsError&) = default;
};

// "longitude", "degree", "minute", "second".
std::string_view dms_component_name(DmsComponent component);
// 360, 30, 60, 60.
std::uint32_t dms_component_bound(DmsComponent component);
// "invalid decimal for degree", "minute must be in [0, 60)", ...
std::string fmt_dms_error(const DmsError& error);

// Degrees, minutes, seconds (one to three decimal texts, factors 3600, 60, 1) plus
// `whole_degrees`, as exact arcseconds; none on a malformed text or 32-bit overflow.
// Only the last component may carry fraction digits (callers check that first).
std::optional<ExactArcseconds> dms_to_arcseconds(std::span<const std::string_view> components,
                                                 std::uint32_t whole_degrees);
std::optional<ExactArcseconds> dms_to_arcseconds(std::initializer_list<std::string_view> components,
                                                 std::uint32_t whole_degrees);

// Checks one degree (bound 30), minute or second (bound 60) component text and reads it.
std::expected<double, DmsError> parse_dms_component(DmsComponent component, std::string_view text,
                                                    bool fraction_allowed);

// "45000", "444441.6", "0".
std::string format_arcseconds(const ExactArcseconds& value);

// The value in degrees, never 360 or above (capped at LARGEST_DEGREES_BELOW_360).
double arcseconds_to_degrees(const ExactArcseconds& value);

// True when `candidate` lies strictly after `previous` going round the zodiac from
// `origin`: (candidate − origin) mod 360° > (previous − origin) mod 360°, exactly.
bool follows_in_zodiac_order(const ExactArcseconds& candidate, const ExactArcseconds& previous,
                             const ExactArcseconds& origin);

// |x − y| exactly.
ExactArcseconds abs_difference(const ExactArcseconds& x, const ExactArcseconds& y);

// The point half a turn away (same fraction digits).
Longitude opposite_point(const Longitude& p);

// A Longitude for an exact value: degrees from arcseconds_to_degrees, arc_minutes from
// the whole arcseconds.
Longitude longitude_from_exact(ExactArcseconds value);

}  // namespace tellavor::chart
