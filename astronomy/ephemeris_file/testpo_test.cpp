// The bundled ephemeris file against JPL's DE430 test points (testpo.430,
// 1850-2150). Each point is one coordinate of one body relative to another:
// Earth to the Sun or a planet gives a geocentric direction (within 0.05"),
// the Earth-Moon system's own vectors are compared in km (within 100 m),
// and every other pair gets a coarse guard at the same angular scale.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "astronomy/ephemeris_file/compact.hpp"

namespace tellavor::astronomy {
namespace {

constexpr double AU_KM = 149597870.700;  // DE430's astronomical unit
constexpr double RAD_TO_ARCSEC = 180.0 / M_PI * 3600.0;
constexpr double DIRECTION_LIMIT_ARCSEC = 0.05;
constexpr double EARTH_MOON_LIMIT_KM = 0.1;
// Barycentric and planet-to-planet coordinates carry the radial error too
// and the barycentre's own offset, so they only guard against gross faults
// (a wrong record or segment is off by thousands of km).
constexpr double GUARD_LIMIT_ARCSEC = 0.3;

// testpo body numbers to NAIF codes (Mars to Pluto are system barycentres,
// as JPL's reader gives them).
constexpr std::int32_t NAIF[] = {-1, 199, 299, 399, 4, 5, 6, 7, 8, 9, 301, 10, 0, 3};

bool in_earth_moon_system(int body) { return body == 3 || body == 10 || body == 13; }
bool near_barycentre(int body) { return in_earth_moon_system(body) || body == 12; }

TEST(BundledEphemeris, MatchesDe430TestPoints) {
  const auto eph = load_compact(std::string(TELLAVOR_SOURCE_DIR) + "/resources/de441-1800-2200.ephem");
  ASSERT_TRUE(eph.has_value()) << debug_form(eph.error());
  std::ifstream in(std::string(TELLAVOR_SOURCE_DIR) +
                   "/astronomy/ephemeris_file/fixtures/testpo.430.1850-2150");
  ASSERT_TRUE(in) << "fixture missing";
  std::string line;
  while (std::getline(in, line) && line.rfind("EOT", 0) != 0) {
  }

  auto state = [&](int body, double jd) {
    const auto s = compact_state(*eph, NAIF[body], jd);
    EXPECT_TRUE(s.has_value()) << body << " at " << jd;
    return s.value_or(StateVector{});
  };

  int rows = 0, geocentric_rows = 0, earth_moon_rows = 0;
  double worst_direction = 0, worst_earth_moon_km = 0, worst_guard = 0;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    int de = 0, target = 0, centre = 0, coordinate = 0;
    std::string date;
    double jd = 0, value = 0;
    if (!(row >> de >> date >> jd >> target >> centre >> coordinate >> value)) continue;
    if (target > 13 || centre > 13 || coordinate > 3) continue;  // nutations, librations, rates
    ++rows;
    const std::size_t axis = static_cast<std::size_t>(coordinate - 1);
    const StateVector t = state(target, jd);
    const StateVector c = state(centre, jd);
    const double error_km = std::fabs(t.position[axis] - c.position[axis] - value * AU_KM);
    if (in_earth_moon_system(target) && in_earth_moon_system(centre)) {
      EXPECT_LE(error_km, EARTH_MOON_LIMIT_KM) << line;
      ++earth_moon_rows;
      worst_earth_moon_km = std::max(worst_earth_moon_km, error_km);
      continue;
    }
    // The direction that the error turns: that of the body far from the
    // Earth (the nearer of two), or the Sun's for the Earth's own
    // barycentric place.
    const StateVector earth = state(3, jd);
    auto distance = [&](int body) {
      const StateVector b = state(body, jd);
      double d2 = 0;
      for (std::size_t k = 0; k < 3; ++k) {
        const double d = b.position[k] - earth.position[k];
        d2 += d * d;
      }
      return std::sqrt(d2);
    };
    double d = 0;
    if (!near_barycentre(target) && !near_barycentre(centre)) {
      d = std::min(distance(target), distance(centre));
    } else if (!near_barycentre(target)) {
      d = distance(target);
    } else if (!near_barycentre(centre)) {
      d = distance(centre);
    } else {
      d = distance(11);
    }
    const double arcsec = error_km / d * RAD_TO_ARCSEC;
    if ((target == 3 && !near_barycentre(centre)) || (centre == 3 && !near_barycentre(target))) {
      EXPECT_LE(arcsec, DIRECTION_LIMIT_ARCSEC) << line;
      ++geocentric_rows;
      worst_direction = std::max(worst_direction, arcsec);
    } else {
      EXPECT_LE(arcsec, GUARD_LIMIT_ARCSEC) << line;
      worst_guard = std::max(worst_guard, arcsec);
    }
  }
  EXPECT_GT(rows, 1500);
  EXPECT_GT(geocentric_rows, 150);
  EXPECT_GT(earth_moon_rows, 30);
  RecordProperty("worst_direction_arcsec", std::to_string(worst_direction));
  RecordProperty("worst_earth_moon_km", std::to_string(worst_earth_moon_km));
  std::printf(
      "testpo: %d position rows; %d geocentric, worst %.4f\"; %d Earth-Moon, worst %.4f km; "
      "others worst %.4f\"\n",
      rows, geocentric_rows, worst_direction, earth_moon_rows, worst_earth_moon_km, worst_guard);
}

}  // namespace
}  // namespace tellavor::astronomy
