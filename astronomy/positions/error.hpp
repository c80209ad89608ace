// AstronomyError: why an apparent place or a frame could not be computed,
// with the debug form that the engine's messages carry.
#pragma once

#include <cstdint>
#include <string>

#include "astronomy/ephemeris_file/compact.hpp"
#include "astronomy/time/delta.hpp"

namespace tellavor::astronomy {

struct AstronomyError {
  enum class Kind {
    InvalidInput,             // an argument outside what the library accepts
    Provider,                 // a state request to the ephemeris failed
    Time,                     // the TT instant is not finite or out of range
    InvalidGeometry,          // a non-finite state or a degenerate length or angle
    LightTimeNonconvergence,  // the light-time iteration did not settle
  };
  Kind kind = Kind::InvalidInput;
  std::int32_t body = 0;  // Provider: NAIF code asked for
  double epoch = 0;       // Provider: TDB Julian day asked for
  JplError source;        // Provider: what the ephemeris said
  TimeError time = TimeError::NonFinite;  // Time

  static AstronomyError invalid_input() { return {}; }
  static AstronomyError invalid_geometry() { return {Kind::InvalidGeometry, 0, 0, {}, {}}; }
  static AstronomyError nonconvergence() { return {Kind::LightTimeNonconvergence, 0, 0, {}, {}}; }
  static AstronomyError time_error(TimeError e) { return {Kind::Time, 0, 0, {}, e}; }
  static AstronomyError provider(std::int32_t body, double epoch, JplError e) {
    return {Kind::Provider, body, epoch, std::move(e), {}};
  }

  friend bool operator==(const AstronomyError&, const AstronomyError&) = default;
};

// InvalidInput, Provider { body: NaifId(301), epoch: JdTdb(2451545.0), source: OutsideCoverage },
// Time(OutOfRange), InvalidGeometry, LightTimeNonconvergence.
std::string debug_form(const AstronomyError& e);

}  // namespace tellavor::astronomy
