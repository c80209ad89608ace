// Apparent places: against the same pipeline built from ERFA routines (eraLd
// with this engine's limiter, eraAb, eraLtpb, eraNut00a, eraNumat) fed with
// the same ephemeris states, and the failure paths with a made-up source.
#include "astronomy/positions/apparent.hpp"

#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "astronomy/positions/testing/bundled_ephemeris.hpp"
#include "astronomy/positions/testing/erfa_oracle.hpp"
#include "astronomy/time/delta.hpp"

namespace tellavor::astronomy {
namespace {

using testing::C_KM_PER_DAY;
using testing::erfa_place;
using testing::Reference;

// Checks computed places and speeds against an independent reference, and the refusals against
// exact error values. Tests on real bodies read the bundled ephemeris and stop if it did not load.
// The others drive the same public functions with a source whose answers are set by a lambda, so
// that impossible geometry can be produced. Node tests use a source that fails on every request,
// which proves that the node never depends on it.
constexpr double MICROARCSEC_DEG = 1e-6 / 3600.0;

// A source from a function of (naif, jd_tdb); bodies without a function are missing.
class FakeSource final : public EphemerisSource {
 public:
  // Must be set before use: calling an empty std::function throws, and state is noexcept, so the
  // test program would terminate.
  std::function<std::expected<StateVector, JplError>(std::int32_t, double)> fn;
  std::pair<double, double> supported_jd_range() const noexcept override {
    return FULL_SUPPORTED_JD_RANGE;
  }
  std::expected<StateVector, JplError> state(std::int32_t naif, double jd) const noexcept override {
    return fn(naif, jd);
  }
};

StateVector at(double x, double y, double z) { return {{x, y, z}, {0, 0, 0}}; }

// Signed difference the short way round, so 359.9999 against 0.0001 gives -0.0002 instead of
// nearly 360.
double wrapped(double a, double b) { return std::remainder(a - b, 360.0); }

TEST(ApparentPlace, AgreesWithErfaPipelineForEveryBody) {
  const CompactEphemeris* eph = testing::bundled_ephemeris();
  ASSERT_NE(eph, nullptr);
  const double tts[] = {2378500.3, 2415020.5, 2451545.0, 2460310.77, 2524950.1};
  for (double tt : tts)
    for (std::int32_t naif : {10, 301, 199, 299, 4, 5, 6, 7, 8, 9}) {
      const auto got = apparent_place(*eph, naif, tt);
      ASSERT_TRUE(got.has_value()) << naif << " " << debug_form(got.error());
      const Reference want = erfa_place(*eph, naif, tt);
      // The cosine of latitude turns a longitude difference into an angle on the sky, so both
      // coordinates are held to the same one microarcsecond.
      EXPECT_NEAR(wrapped(got->lon, want.lon) * std::cos(want.lat / 57.29577951308232), 0, MICROARCSEC_DEG)
          << "naif " << naif << " tt " << tt;
      EXPECT_NEAR(got->lat, want.lat, MICROARCSEC_DEG) << "naif " << naif << " tt " << tt;
      EXPECT_NEAR(got->distance, want.distance, 1e-15 * want.distance) << naif;
      EXPECT_GE(got->lon, 0.0);
      EXPECT_LT(got->lon, 360.0);
    }
}

TEST(ApparentPlace, RefusesTargetsAndInstantsOutsideItsDomain) {
  const CompactEphemeris* eph = testing::bundled_ephemeris();
  ASSERT_NE(eph, nullptr);
  // These codes sit just outside the accepted ones, such as 3 and 11 around the range 4 to 10, and
  // include the Earth's own 399.
  for (std::int32_t naif : {0, 3, 11, 300, 399, 1000})
    EXPECT_EQ(apparent_place(*eph, naif, 2451545.0).error(), AstronomyError::invalid_input()) << naif;
  // The upper limit itself is already refused, since the range is half-open.
  EXPECT_EQ(apparent_place(*eph, 301, 2561483.5).error(),
            AstronomyError::time_error(TimeError::OutOfRange));
  EXPECT_EQ(apparent_place(*eph, 301, 1721056.4).error(),
            AstronomyError::time_error(TimeError::OutOfRange));
  EXPECT_EQ(apparent_place(*eph, 301, std::nan("")).error(),
            AstronomyError::time_error(TimeError::NonFinite));
}

TEST(ApparentPlace, WrapsEphemerisFailuresWithBodyAndEpoch) {
  const CompactEphemeris* eph = testing::bundled_ephemeris();
  ASSERT_NE(eph, nullptr);
  const double tt = 2451545.0;
  // Repeats the library's expression exactly, because the epoch in the error is compared for
  // equality, without a tolerance.
  const double tdb = tt + tdb_minus_tt(tt) / 86400.0;
  const auto missing = apparent_place(*eph, 499, tt);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, AstronomyError::Kind::Provider);
  EXPECT_EQ(missing.error().body, 499);
  EXPECT_EQ(missing.error().source, JplError::missing_body(499));
  // The first light-time round asks for the TDB instant itself.
  EXPECT_EQ(missing.error().epoch, tdb);

  // Before the compact file's coverage the Earth is asked for first.
  const auto early = apparent_place(*eph, 301, 2378000.0);
  ASSERT_FALSE(early);
  EXPECT_EQ(early.error(), AstronomyError::provider(399, 2378000.0 + tdb_minus_tt(2378000.0) / 86400.0,
                                                    JplError::outside_coverage()));
}

TEST(ApparentPlace, DebugForms) {
  EXPECT_EQ(debug_form(AstronomyError::provider(301, 2451545.0, JplError::outside_coverage())),
            "Provider { body: NaifId(301), epoch: JdTdb(2451545.0), source: OutsideCoverage }");
  EXPECT_EQ(debug_form(AstronomyError::provider(499, 2451544.9993, JplError::missing_body(499))),
            "Provider { body: NaifId(499), epoch: JdTdb(2451544.9993), source: MissingBody(499) }");
  EXPECT_EQ(debug_form(AstronomyError::time_error(TimeError::OutOfRange)), "Time(OutOfRange)");
  EXPECT_EQ(debug_form(AstronomyError::invalid_input()), "InvalidInput");
  EXPECT_EQ(debug_form(AstronomyError::invalid_geometry()), "InvalidGeometry");
  EXPECT_EQ(debug_form(AstronomyError::nonconvergence()), "LightTimeNonconvergence");
}

TEST(ApparentPlace, NonFiniteStatesAndRunawayLightTime) {
  FakeSource src;
  // A target receding faster than light: the light-time iteration runs away.
  src.fn = [](std::int32_t naif, double jd) -> std::expected<StateVector, JplError> {
    if (naif == 399) return at(1.5e8, 0, 0);
    if (naif == 10) return at(0, 0, 0);
    // Zero velocity leaves position as the only input. The distance grows by two light days for
    // each day looked back, so each round gives tau_new = 0.0386 + 2 tau: 0.0386, 0.116, 0.270 and
    // so on. The gap between rounds doubles, and the round limit ends the loop.
    return at(1.5e8 + 1e9 + 2 * C_KM_PER_DAY * (2451545.0 - jd), 1e3, 0);
  };
  EXPECT_EQ(apparent_place(src, 5, 2451545.0).error(), AstronomyError::nonconvergence());

  src.fn = [](std::int32_t naif, double) -> std::expected<StateVector, JplError> {
    if (naif == 399) return at(1.5e8, 0, 0);
    if (naif == 10) return at(0, 0, 0);
    // One NaN coordinate is enough: the state check refuses it before any light time is computed.
    return at(std::nan(""), 0, 0);
  };
  EXPECT_EQ(apparent_place(src, 5, 2451545.0).error(), AstronomyError::invalid_geometry());

  // A target at the Earth's centre has no direction.
  src.fn = [](std::int32_t naif, double) -> std::expected<StateVector, JplError> {
    if (naif == 10) return at(0, 0, 0);
    // Target and Earth share this position, so r is zero and the light time fails the isnormal
    // test.
    return at(1.5e8, 0, 0);
  };
  EXPECT_EQ(apparent_place(src, 5, 2451545.0).error(), AstronomyError::invalid_geometry());
}

TEST(BodyPosition, MeanNode) {
  FakeSource unused;
  unused.fn = [](std::int32_t, double) -> std::expected<StateVector, JplError> {
    return std::unexpected(JplError::non_finite());
  };
  const double ut = 2451545.0, tt = ut + delta_t(ut) / 86400.0;
  const auto p = body_position(unused, BodyKind::MeanNode, 0, ut, tt);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->lat, 0.0);
  EXPECT_EQ(p->distance, MEAN_NODE_DISTANCE_AU);
  // The mean motion is -1934.136 degrees in 36525 days, or -0.05295 a day; the tolerance leaves
  // room for the changing nutation.
  EXPECT_NEAR(p->lon_speed, -0.053, 0.003);
  // The polynomial alone, without nutation, is 125.04 degrees at J2000.
  EXPECT_NEAR(p->lon, 125.0445479, 0.01);
}

TEST(BodyPosition, SpeedAcrossZeroLongitudeIsSmall) {
  FakeSource unused;
  unused.fn = [](std::int32_t, double) -> std::expected<StateVector, JplError> {
    return std::unexpected(JplError::non_finite());
  };
  // Find where the node passes 0 degrees (it moves backwards about 19 degrees a year).
  double lo = 2451545.0, hi = lo + 125.0445479 / 0.0529 + 60;  // lon > 0 at lo, wrapped near 360 at hi
  // The bracket is about 2424 days wide, so 60 halvings shrink it below the spacing of doubles at
  // this date. Longitudes under 180 count as before the crossing, which keeps lo on the side just
  // above 0 degrees.
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    (mean_node(mid).lon < 180 ? lo : hi) = mid;
  }
  const double tt = lo;
  // In 1/16 day the node moves only about 0.0033 degrees, so these two confirm that the interval
  // really straddles the wrap.
  ASSERT_GT(mean_node(tt + 1.0 / 16).lon, 359.99);
  ASSERT_LT(mean_node(tt - 1.0 / 16).lon, 0.01);
  const auto d = longitude_difference(BodyKind::MeanNode, 0, unused, tt, 1.0 / 16);
  ASSERT_TRUE(d.has_value());
  // The interval is 2h = 1/8 day, so about -0.0066 degrees is expected; a missed wrap would give
  // nearly 360.
  EXPECT_NEAR(*d, -0.053 / 8, 0.001);
  // UT is set about 60 seconds before TT, well inside the one-day limit.
  const auto p = body_position(unused, BodyKind::MeanNode, 0, tt - 0.0007, tt);
  ASSERT_TRUE(p.has_value());
  EXPECT_NEAR(p->lon_speed, -0.053, 0.003);
}

TEST(BodyPosition, ChecksItsInstants) {
  const CompactEphemeris* eph = testing::bundled_ephemeris();
  ASSERT_NE(eph, nullptr);
  // A gap of exactly one day is refused because the comparison is strict.
  EXPECT_EQ(body_position(*eph, BodyKind::Ephemeris, 10, 2451545.0, 2451546.0).error(),
            AstronomyError::invalid_input());
  EXPECT_EQ(body_position(*eph, BodyKind::Ephemeris, 10, 2561482.5, 2561482.5).error(),
            AstronomyError::invalid_input());
  EXPECT_EQ(body_position(*eph, BodyKind::Ephemeris, 10, std::nan(""), 2451545.0).error(),
            AstronomyError::invalid_input());
}

TEST(BodyPosition, SpeedIsTheFivePointDifferenceOfApparentPlaces) {
  const CompactEphemeris* eph = testing::bundled_ephemeris();
  ASSERT_NE(eph, nullptr);
  const double ut = 2460310.5, tt = ut + delta_t(ut) / 86400.0;
  for (std::int32_t naif : {10, 301, 199, 9}) {
    const auto p = body_position(*eph, BodyKind::Ephemeris, naif, ut, tt);
    ASSERT_TRUE(p.has_value());
    auto lon = [&](double dt) { return erfa_place(*eph, naif, tt + dt).lon; };
    // Same combination as the library, but with longitudes from the reference pipeline, so only
    // rounding and tiny model differences should remain.
    const double d1 = wrapped(lon(1.0 / 32), lon(-1.0 / 32));
    const double d2 = wrapped(lon(1.0 / 16), lon(-1.0 / 16));
    EXPECT_NEAR(p->lon_speed, (8 * d1 - d2) / 0.375, 1e-7) << naif;
    // Exact equality holds because both calls run the same code at the same tt without a memo.
    EXPECT_EQ(p->lon, apparent_place(*eph, naif, tt)->lon);
  }
}

}  // namespace
}  // namespace tellavor::astronomy
