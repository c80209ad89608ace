// House cusps of the Placidus and Koch systems, ascendant and midheaven, as
// ecliptic longitudes of date in degrees, from a UT1 instant and a place.
// RAMC comes from the Earth rotation angle and the equation of the origins.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "astronomy/positions/frames.hpp"
#include "astronomy/positions/instant_memo.hpp"
#include "astronomy/time/delta.hpp"

namespace tellavor::astronomy {

enum class HouseSystem : std::uint8_t { Placidus = 0, Koch = 1 };

// "Placidus" / "Koch" (debug names); "placidus" / "koch" (document words).
std::string_view debug_name(HouseSystem s) noexcept;
std::string_view document_name(HouseSystem s) noexcept;

struct Houses {
  HouseSystem system = HouseSystem::Placidus;
  std::array<double, 12> cusps{};  // degrees in [0, 360), house 1 first
  double asc = 0;                  // = cusps[0]
  double mc = 0;                   // = cusps[9]

  friend bool operator==(const Houses&, const Houses&) = default;
};

struct HousesError {
  enum class Kind {
    NonFinite,         // name: "lat_deg", "lon_deg" or "ut"
    InvalidSite,       // name: "lat_deg" or "lon_deg"
    Time,              // time
    PolarDomain,       // system, lat_deg, limit_deg
    SingularGeometry,  // name: "latitude", "atan2", "semi-arc", "bracket" or "frame"
    NoConvergence,     // cusp, iterations
  };
  Kind kind = Kind::NonFinite;
  std::string_view name;  // static text
  TimeError time = TimeError::OutOfRange;
  HouseSystem system = HouseSystem::Placidus;
  double lat_deg = 0;
  double limit_deg = 0;
  int cusp = 0;
  int iterations = 0;

  friend bool operator==(const HousesError&, const HousesError&) = default;
};

// NonFinite("lat_deg"), InvalidSite("lon_deg"), Time(OutOfRange),
// PolarDomain { system: Placidus, lat_deg: 70.0, limit_deg: 66.56... },
// SingularGeometry("semi-arc"), NoConvergence { cusp: 11, iterations: 64 }.
std::string debug_form(const HousesError& e);

// Houses at the UT1 Julian day for latitude (north positive) and longitude
// (east positive) in degrees.
std::expected<Houses, HousesError> compute_houses(double jd_ut, double lat_deg, double lon_deg,
                                                  HouseSystem system) noexcept;

// The same, taking the frame models from a memo shared within one computation.
std::expected<Houses, HousesError> compute_houses(double jd_ut, double lat_deg, double lon_deg,
                                                  HouseSystem system, InstantMemo& memo) noexcept;

// The cusp solver alone: RAMC and the true obliquity in radians.
std::expected<Houses, HousesError> house_cusps(double ramc, double eps, double lat_deg,
                                               HouseSystem system) noexcept;

// Cusps in radians (house 1 first) to degrees in [0, 360), -0 and 360 as +0.
Houses normalize_cusps(HouseSystem system, const std::array<double, 12>& cusps_rad) noexcept;

}  // namespace tellavor::astronomy
