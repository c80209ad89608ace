// The engine's entry point: from a UTC instant written as text, an optional
// place and a house system, the houses and the apparent positions, speeds
// and retrograde flags of the eleven chart bodies. Degrees, AU, days of UT.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "astronomy/ephemeris_file/compact.hpp"
#include "astronomy/houses/houses.hpp"
#include "astronomy/positions/apparent.hpp"

namespace tellavor::astronomy {

enum class Body : std::uint8_t {
  Sun, Moon, Mercury, Venus, Mars, Jupiter, Saturn, Uranus, Neptune, Pluto, MeanNode,
};

struct BodyInfo {
  Body body;
  std::string_view name;  // debug name
  std::int32_t naif;
  BodyKind kind;
};

// The chart bodies in chart order; Mars to Pluto are their system barycentres.
inline constexpr std::array<BodyInfo, 11> BODY_TABLE{{
    {Body::Sun, "Sun", 10, BodyKind::Ephemeris},
    {Body::Moon, "Moon", 301, BodyKind::Ephemeris},
    {Body::Mercury, "Mercury", 199, BodyKind::Ephemeris},
    {Body::Venus, "Venus", 299, BodyKind::Ephemeris},
    {Body::Mars, "Mars", 4, BodyKind::Ephemeris},
    {Body::Jupiter, "Jupiter", 5, BodyKind::Ephemeris},
    {Body::Saturn, "Saturn", 6, BodyKind::Ephemeris},
    {Body::Uranus, "Uranus", 7, BodyKind::Ephemeris},
    {Body::Neptune, "Neptune", 8, BodyKind::Ephemeris},
    {Body::Pluto, "Pluto", 9, BodyKind::Ephemeris},
    {Body::MeanNode, "MeanNode", 0, BodyKind::MeanNode},
}};

std::string_view debug_name(Body b) noexcept;

struct Site {
  double lat_deg;  // north positive
  double lon_deg;  // east positive
};

struct NatalRequest {
  std::optional<Site> site;
  std::string instant;  // "YYYY-MM-DDTHH:MM:SS[.fraction]Z", UTC
  HouseSystem house_system = HouseSystem::Placidus;
};

struct BodyPosition {
  Body body = Body::Sun;
  double lon = 0;          // degrees in [0, 360), apparent ecliptic longitude of date
  double lat = 0;          // degrees
  double distance_au = 0;  // geometric; a constant for the node
  double lon_speed = 0;    // degrees per day of UT
  bool retrograde = false;

  friend bool operator==(const BodyPosition&, const BodyPosition&) = default;
};

struct NatalChart {
  std::uint8_t version = 1;
  std::string datetime_utc;  // the request's instant exactly as received
  double jd_ut1 = 0;
  std::array<BodyPosition, 11> bodies{};
  std::optional<Houses> houses;  // exactly when the request has a site
};

enum class NatalErrorKind : std::uint8_t {
  InvalidRequest = 0,
  DateOutOfRange = 1,
  HousesUnavailable = 2,
  ComputationFailed = 3,
};

struct NatalError {
  std::string message;  // English
  NatalErrorKind kind = NatalErrorKind::InvalidRequest;

  friend bool operator==(const NatalError&, const NatalError&) = default;
};

// A failed file load (built by the application) or a failed body.
struct EphemerisError {
  enum class Kind { Open, Astronomy };
  Kind kind = Kind::Open;
  std::string path;          // Open
  JplError jpl;              // Open
  AstronomyError astronomy;  // Astronomy
  std::string scale;         // Astronomy: always "UT1"
  double jd = 0;             // Astronomy
  Body body = Body::Sun;     // Astronomy

  static EphemerisError open(std::string path, JplError source) {
    EphemerisError e;
    e.kind = Kind::Open;
    e.path = std::move(path);
    e.jpl = std::move(source);
    return e;
  }
  static EphemerisError astronomy_failure(AstronomyError source, std::string scale, double jd,
                                          Body body) {
    EphemerisError e;
    e.kind = Kind::Astronomy;
    e.astronomy = std::move(source);
    e.scale = std::move(scale);
    e.jd = jd;
    e.body = body;
    return e;
  }
};

// "opening DE441 data at {path}: JPL: {debug}" or
// "{body} at JD {jd} {scale}: astronomy: {debug}" (2451545 for a whole day).
std::string fmt_ephemeris_error(const EphemerisError& e);

// The chart for the request against the loaded ephemeris (borrowed, read only).
std::expected<NatalChart, NatalError> compute_natal(const EphemerisSource& provider,
                                                    const NatalRequest& request);

}  // namespace tellavor::astronomy
