// Apparent geocentric places: light time from the ephemeris, deflection of
// light by the Sun, annual aberration, then the rotation to the true ecliptic
// and equinox of date; and the mean lunar node. Degrees, AU, days of TT.
#pragma once

#include <cstdint>
#include <expected>

#include "astronomy/ephemeris_file/compact.hpp"
#include "astronomy/positions/error.hpp"
#include "astronomy/positions/frames.hpp"
#include "astronomy/positions/instant_memo.hpp"

namespace tellavor::astronomy {

inline constexpr double AU_KM = 149597870.7;
inline constexpr double MEAN_NODE_DISTANCE_AU = 0.00256955528979999;  // about 384400 km
// Step of the five-point longitude speed, in days: places at t, t ± h, t ± 2h.
inline constexpr double SPEED_STEP = 1.0 / 32;

// 1: a body of the ephemeris by NAIF code; 0: the mean lunar node.
enum class BodyKind : std::uint8_t { MeanNode = 0, Ephemeris = 1 };

struct ApparentPlace {
  double lon;       // degrees in [0, 360), true ecliptic and equinox of date
  double lat;       // degrees
  double distance;  // AU, geometric, at the emission time
};

struct BodyPlace {
  double lon;
  double lat;
  double distance;
  double lon_speed;  // degrees per day of TT
};

// Apparent place of NAIF 4..10, 199, 299, 301, 499 ... 999 at the TT Julian day.
std::expected<ApparentPlace, AstronomyError> apparent_place(const EphemerisSource& source,
                                                            std::int32_t naif,
                                                            double jd_tt) noexcept;

// The mean lunar node (latitude 0, constant distance) at the TT Julian day.
ApparentPlace mean_node(double jd_tt) noexcept;

// Longitude at jd_tt + h minus that at jd_tt - h, wrapped into [-180, 180).
std::expected<double, AstronomyError> longitude_difference(BodyKind kind, std::int32_t naif,
                                                           const EphemerisSource& source,
                                                           double jd_tt, double h) noexcept;

// Place and longitude speed (five-point central difference, step 1/32 day).
std::expected<BodyPlace, AstronomyError> body_position(const EphemerisSource& source,
                                                       BodyKind kind, std::int32_t naif,
                                                       double jd_ut, double jd_tt) noexcept;

// The same, taking instant-only quantities from a memo shared within one computation.
std::expected<BodyPlace, AstronomyError> body_position(const EphemerisSource& source,
                                                       BodyKind kind, std::int32_t naif,
                                                       double jd_ut, double jd_tt,
                                                       InstantMemo& memo) noexcept;

}  // namespace tellavor::astronomy
