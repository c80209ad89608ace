// Sidereal time against ERFA (eraS06, eraEors, eraEra00) and house cusps
// against their defining relations and an independent solver.
#include "astronomy/houses/houses.hpp"

#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>

#include "astronomy/houses/sidereal.hpp"
#include "astronomy/positions/testing/erfa_oracle.hpp"

namespace tellavor::astronomy {
namespace {

// These have the same digits as the solver's own degree constants; the bit-for-bit tests below
// need that, since a different last digit would move the results.
constexpr double D2R = 0.017453292519943295;
constexpr double R2D = 57.29577951308232;

double century(double jd) { return (jd - 2451545.0) / 36525.0; }

// Signed difference on the circle: 359.9999 against 0.0001 gives -0.0002, not 359.9998, so cusps
// on either side of 0 degrees compare as neighbours.
double wrap180(double d) { return std::remainder(d, 360.0); }

TEST(Sidereal, CioLocatorAndEquationOfOriginsAgreeWithErfa) {
  // The first and last dates sit just inside the range that compute_houses accepts, where the
  // century count is largest.
  for (double jd : {1721057.5, 2378496.5, 2440000.7, 2451545.0, 2460000.3, 2561482.4}) {
    const TrueFrame f = *true_of_date_frame(jd, jd);
    // The bottom row of the bias-precession-nutation matrix is the celestial pole of date, so its
    // first two elements are the X and Y that the locator series needs.
    const double x = f.npb[2][0], y = f.npb[2][1];
    const double s = cio_locator_s06(century(jd), x, y);
    EXPECT_NEAR(s, eraS06(jd, 0.0, x, y), 1e-15) << jd;
    double m[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = f.npb[i][j];
    // Both sides receive the same s, so a difference here comes from the equation of the origins
    // alone.
    EXPECT_NEAR(equation_of_origins(f.npb, s), eraEors(m, s), 1e-15) << jd;
    EXPECT_NEAR(std::remainder(earth_rotation_angle(jd) - eraEra00(jd, 0.0), 2 * M_PI), 0, 1e-9) << jd;
    // The comparison above ignores whole turns, so the range [0, 2 pi) has to be checked on its
    // own.
    EXPECT_GE(earth_rotation_angle(jd), 0.0);
    EXPECT_LT(earth_rotation_angle(jd), 2 * M_PI);
  }
}

// The hour angle from the meridian of a cusp on the ecliptic must be F times
// its diurnal semi-arc (F = 1/3, 2/3 above the horizon side of cusps 11, 12).
TEST(HouseCusps, PlacidusCuspsSatisfyTheSemiArcRelation) {
  const double eps = 23.44 * D2R;
  double worst = 0;
  for (double ramc = 0.05; ramc < 2 * M_PI; ramc += 0.37)
    for (double lat : {-60.0, -33.9, 0.0, 12.5, 40.7, 55.75, 64.0}) {
      const auto h = house_cusps(ramc, eps, lat, HouseSystem::Placidus);
      ASSERT_TRUE(h.has_value()) << debug_form(h.error());
      const double phi = lat * D2R;
      for (int cusp : {8, 9, 11, 12}) {
        // F is -2/3, -1/3, 1/3 and 2/3 for cusps 8, 9, 11 and 12.
        const double f = (cusp - 10) / 3.0;
        const double lam = h->cusps[static_cast<std::size_t>(cusp - 1)] * D2R;
        // Undoes the solver's last step: from longitude on the ecliptic back to right ascension.
        const double ra = std::atan2(std::sin(lam) * std::cos(eps), std::cos(lam));
        // The root K lies between 0 and F pi, so at most 120 degrees from the meridian, and
        // wrapping to half a turn either way recovers it without ambiguity.
        const double k = std::remainder(ra - ramc, 2 * M_PI);
        const double g = k - f * std::acos(-std::tan(eps) * std::tan(phi) * std::sin(ramc + k));
        worst = std::fmax(worst, std::fabs(g) * R2D);
      }
    }
  // The solver stops once its bracket is at most 1e-10 degrees wide and returns the midpoint,
  // which is then within half that of the root.
  EXPECT_LE(worst, 1e-10);
}

// The plain bisection, g evaluated at every midpoint; the solver must pick the
// same midpoints and so give the same bits.
double bisected_cusp(double ramc, double eps, double lat, int cusp) {
  const double f = (cusp - 10) / 3.0, p = std::tan(eps) * std::tan(lat * D2R);
  // The product is grouped as in the solver, tan eps times tan phi first; another order could
  // round differently and break the bit comparison.
  auto g = [&](double k) { return k - f * std::acos(-p * std::sin(ramc + k)); };
  double lo = std::fmin(f * M_PI, 0.0), hi = std::fmax(f * M_PI, 0.0);
  for (int i = 0; i < 64; ++i) {
    const double k = (lo + hi) * 0.5, gk = g(k);
    // The stop test must match the solver's, and it is made before the bracket is halved again.
    // For cusp 8 the bracket starts 120 degrees wide and is narrow enough after 41 halvings, well
    // within 64 midpoints.
    if (gk == 0 || (hi - lo) * R2D <= 1e-10)
      return std::atan2(std::sin(ramc + k), std::cos(ramc + k) * std::cos(eps));
    (gk < 0 ? lo : hi) = k;
  }
  // NaN equals nothing, so a run that never stops fails the comparison in the caller.
  return NAN;
}

TEST(HouseCusps, PlacidusPicksTheMidpointsOfThePlainBisection) {
  int cases = 0;
  // Some pairs bring tan eps tan phi close to 1, where the solver's margin around the root widens:
  // 0.05 rad puts the polar limit near 87.14 degrees, so latitude 87.1 is just allowed. The RAMC
  // beyond 10000 tests the part of the margin that grows with |R|.
  for (double eps : {0.4091, 23.44 * D2R, 0.05})
    for (double ramc : {-3.0, 0.0, 0.013, 1.5707963267948966, 2.9, 4.71, 6.2, 9.4, 1e4 + 0.3})
      for (double lat : {-66.0, -60.0, -33.9, 0.0, 1e-9, 12.5, 40.7, 55.75, 64.0, 66.5, 66.56,
                         87.1}) {
        const auto h = house_cusps(ramc, eps, lat, HouseSystem::Placidus);
        if (!h) continue;  // polar for this obliquity
        // The expected radians go through the same normalization, so the conversion to degrees
        // adds no difference. The zeros are placeholders for cusps that are not compared.
        const Houses want = normalize_cusps(
            HouseSystem::Placidus,
            {h->cusps[0] * D2R, 0, 0, 0, 0, 0, 0, bisected_cusp(ramc, eps, lat, 8),
             bisected_cusp(ramc, eps, lat, 9), 0, bisected_cusp(ramc, eps, lat, 11),
             bisected_cusp(ramc, eps, lat, 12)});
        for (std::size_t i : {7u, 8u, 10u, 11u})
          EXPECT_EQ(h->cusps[i], want.cusps[i]) << "cusp " << i + 1 << " ramc " << ramc << " lat " << lat;
        ++cases;
      }
  // Keeps the skip above from emptying the test: a solver that refused everything would otherwise
  // pass.
  EXPECT_GT(cases, 200);
}

// Koch cusps from horizon geometry alone: with D the diurnal semi-arc of the
// midheaven degree, cusps 11, 12 and 1 rise (altitude 0, east) at sidereal
// times R - 2D/3, R - D/3 and R; cusps 9 and 8 set at R + 2D/3 and R + D/3.
TEST(HouseCusps, KochCuspsLieOnTheHorizonAtTheTrisectedSemiArc) {
  const double eps = 23.4392911 * D2R;
  struct Horizon {
    int cusp;
    double d_fraction;  // of D, added to R
    bool rising;
  };
  const Horizon rows[] = {{11, -2.0 / 3, true}, {12, -1.0 / 3, true}, {1, 0.0, true},
                          {8, 1.0 / 3, false},  {9, 2.0 / 3, false}};
  for (double ramc = 0.05; ramc < 2 * M_PI; ramc += 0.41)
    for (double lat : {-60.0, -33.9, 0.0, 12.5, 40.7, 55.75, 64.0}) {
      const auto h = house_cusps(ramc, eps, lat, HouseSystem::Koch);
      ASSERT_TRUE(h.has_value()) << debug_form(h.error());
      const double phi = lat * D2R;
      // A point on the ecliptic has latitude 0, so its longitude alone fixes right ascension and
      // declination.
      auto equatorial = [&](double lon_deg, double& ra, double& dec) {
        const double l = lon_deg * D2R;
        ra = std::atan2(std::sin(l) * std::cos(eps), std::cos(l));
        dec = std::asin(std::sin(eps) * std::sin(l));
      };
      double ra_mc, dec_mc;
      equatorial(h->mc, ra_mc, dec_mc);
      // Takes D from the declination of the midheaven, whereas the solver takes it from RAMC and
      // the obliquity; the two agree because tan dec = tan eps sin ra on the ecliptic.
      const double semi_arc = std::acos(-std::tan(phi) * std::tan(dec_mc));
      for (const Horizon& row : rows) {
        double ra, dec;
        equatorial(h->cusps[static_cast<std::size_t>(row.cusp - 1)], ra, dec);
        const double hour_angle = ramc + row.d_fraction * semi_arc - ra;
        const double sin_alt = std::sin(phi) * std::sin(dec) +
                               std::cos(phi) * std::cos(dec) * std::cos(hour_angle);
        EXPECT_NEAR(sin_alt, 0, 1e-12) << "cusp " << row.cusp << " ramc " << ramc << " lat " << lat;
        // Altitude 0 holds for the opposite point of the ecliptic too. The sign of the hour angle,
        // negative in the east, tells them apart, so cusps 8 and 9 without their added half turn
        // would fail here.
        EXPECT_EQ(std::sin(hour_angle) < 0, row.rising) << "cusp " << row.cusp;
      }
      // Houses follow one another around the zodiac.
      for (std::size_t i = 0; i < 12; ++i) {
        // Adding 360 before fmod keeps the gap positive across 0: from 350 to 20 degrees gives 30.
        // The index wraps so that house 12 is checked against house 1.
        const double gap = std::fmod(h->cusps[(i + 1) % 12] - h->cusps[i] + 360.0, 360.0);
        EXPECT_GT(gap, 0.0) << "after cusp " << i + 1;
        EXPECT_LT(gap, 180.0) << "after cusp " << i + 1;
      }
    }
}

TEST(HouseCusps, SystemsShareTheAnglesAndOpposites) {
  const double eps = 23.4392911 * D2R;
  for (double ramc = 0.0; ramc < 7.0; ramc += 0.9)
    for (double lat : {-50.0, 0.0, 51.5}) {
      const Houses p = *house_cusps(ramc, eps, lat, HouseSystem::Placidus);
      const Houses k = *house_cusps(ramc, eps, lat, HouseSystem::Koch);
      // Equality is exact because the ascendant and midheaven are computed before the systems
      // part, and cusps 4 and 7 derive from them alone.
      for (std::size_t i : {0u, 3u, 6u, 9u}) EXPECT_EQ(p.cusps[i], k.cusps[i]) << i;
      EXPECT_NEAR(wrap180(p.cusps[3] - p.mc - 180), 0, 1e-12);
      EXPECT_NEAR(wrap180(p.cusps[6] - p.asc - 180), 0, 1e-12);
      EXPECT_EQ(p.asc, p.cusps[0]);
      EXPECT_EQ(p.mc, p.cusps[9]);
      for (const Houses* h : {&p, &k})
        for (double c : h->cusps) {
          EXPECT_GE(c, 0.0);
          EXPECT_LT(c, 360.0);
        }
    }
}

TEST(HouseCusps, PolarLatitudesAreRefused) {
  const double eps = 23.4392911 * D2R;
  // Written as the solver writes it, so the first two latitudes fall exactly on the limit, which
  // is itself refused.
  const double limit = 90 - eps * R2D;
  for (HouseSystem sys : {HouseSystem::Placidus, HouseSystem::Koch})
    for (double lat : {limit, -limit, 70.0, 90.0, -90.0}) {
      const auto h = house_cusps(1.0, eps, lat, sys);
      ASSERT_FALSE(h.has_value()) << lat;
      EXPECT_EQ(h.error().kind, HousesError::Kind::PolarDomain);
      EXPECT_EQ(h.error().system, sys);
      EXPECT_EQ(h.error().lat_deg, lat);
      EXPECT_EQ(h.error().limit_deg, limit);
    }
}

TEST(HouseCusps, NormalizeWritesNegativeZeroAndFullTurnAsZero) {
  std::array<double, 12> c{};
  c[0] = -0.0;
  c[1] = 2 * M_PI;
  c[2] = -M_PI / 2;
  // The double just above a full turn must come out as a tiny positive angle or zero, not as
  // something near 360.
  c[9] = std::nextafter(2 * M_PI, 10.0);
  const Houses h = normalize_cusps(HouseSystem::Koch, c);
  EXPECT_EQ(h.cusps[0], 0.0);
  // -0.0 compares equal to 0.0, so only the sign bit shows that the negative zero is gone.
  EXPECT_FALSE(std::signbit(h.cusps[0]));
  EXPECT_EQ(h.cusps[1], 0.0);
  EXPECT_EQ(h.cusps[2], 270.0);
  EXPECT_LT(h.cusps[9], 1e-12);
  EXPECT_FALSE(std::signbit(h.mc));
}

TEST(ComputeHouses, ChecksInOrder) {
  const double nan = std::nan("");
  struct Case {
    double ut, lat, lon;
    const char* debug;
  } cases[] = {
      {nan, nan, nan, "NonFinite(\"lat_deg\")"},
      {nan, 90.5, nan, "InvalidSite(\"lat_deg\")"},
      {nan, 10, INFINITY, "NonFinite(\"lon_deg\")"},
      {nan, 10, -180.01, "InvalidSite(\"lon_deg\")"},
      {nan, 10, 20, "NonFinite(\"ut\")"},
      {2561482.5, 10, 20, "Time(OutOfRange)"},
      {1721057.4, 10, 20, "Time(OutOfRange)"},
  };
  for (const Case& c : cases) {
    const auto h = compute_houses(c.ut, c.lat, c.lon, HouseSystem::Placidus);
    ASSERT_FALSE(h.has_value());
    EXPECT_EQ(debug_form(h.error()), c.debug);
  }
  // Latitude 90 is a valid site, so it passes the argument checks and is refused only by the cusp
  // solver.
  const auto polar = compute_houses(2451545.0, 90.0, 0.0, HouseSystem::Placidus);
  ASSERT_FALSE(polar);
  EXPECT_EQ(polar.error().kind, HousesError::Kind::PolarDomain);
}

TEST(ComputeHouses, DebugForms) {
  const auto e = compute_houses(2451545.0, 70.0, 0.0, HouseSystem::Placidus);
  ASSERT_FALSE(e);
  std::string want = "PolarDomain { system: Placidus, lat_deg: 70.0, limit_deg: ";
  EXPECT_EQ(debug_form(e.error()).substr(0, want.size()), want);
  // Parsing starts right after the fixed prefix and strtod stops at the closing brace. The
  // temporary string lives until the end of the full expression, so the pointer stays valid.
  EXPECT_NEAR(std::strtod(debug_form(e.error()).c_str() + want.size(), nullptr), 90 - 23.4377, 1e-3);
  // Shortest round trip: reading the printed digits back gives the same double.
  EXPECT_EQ(std::strtod(debug_form(e.error()).c_str() + want.size(), nullptr), e.error().limit_deg);

  HousesError nc;
  nc.kind = HousesError::Kind::NoConvergence;
  nc.cusp = 11;
  nc.iterations = 64;
  EXPECT_EQ(debug_form(nc), "NoConvergence { cusp: 11, iterations: 64 }");
  HousesError sg;
  sg.kind = HousesError::Kind::SingularGeometry;
  sg.name = "semi-arc";
  EXPECT_EQ(debug_form(sg), "SingularGeometry(\"semi-arc\")");
}

TEST(ComputeHouses, LongitudePlusAndMinus180AreOnePlace) {
  for (HouseSystem sys : {HouseSystem::Placidus, HouseSystem::Koch}) {
    // The two RAMC values differ by a full turn, so sines and cosines agree only to rounding and
    // the cusps are compared with a tolerance.
    const Houses a = *compute_houses(2448000.3, 40.0, 180.0, sys);
    const Houses b = *compute_houses(2448000.3, 40.0, -180.0, sys);
    for (std::size_t i = 0; i < 12; ++i) EXPECT_NEAR(wrap180(a.cusps[i] - b.cusps[i]), 0, 1e-9);
  }
}

TEST(ComputeHouses, EquatorGivesCuspsForBothSystems) {
  for (HouseSystem sys : {HouseSystem::Placidus, HouseSystem::Koch})
    EXPECT_TRUE(compute_houses(2451545.0, 0.0, 37.6, sys).has_value());
}

// An independent chain for the same instant: ERFA's precession, nutation,
// CIO locator, equation of the origins and Earth rotation angle, the
// textbook ascendant and midheaven, and Placidus cusps by fixed-point
// iteration of the semi-arc relation.
TEST(ComputeHouses, AgreeWithIndependentComputation) {
  struct Case {
    double ut, lat, lon;
  } cases[] = {{2451545.0, 55.75, 37.62}, {2447893.6, -33.87, 151.21}, {2415020.5, 40.71, -74.0},
               {2488000.25, 59.9, -21.9}, {2400000.9, 0.5, 100.0}};
  constexpr double TOL_DEG = 0.001 / 3600.0;
  for (const Case& c : cases) {
    // TT is formed as compute_houses forms it, so both chains start from the same pair of
    // instants.
    const double tt = c.ut + delta_t(c.ut) / 86400.0;
    double want[12];
    testing::erfa_placidus(c.ut, tt, c.lat, c.lon, want);

    const auto got = compute_houses(c.ut, c.lat, c.lon, HouseSystem::Placidus);
    ASSERT_TRUE(got.has_value()) << debug_form(got.error());
    for (int i = 0; i < 12; ++i)
      EXPECT_NEAR(wrap180(got->cusps[static_cast<std::size_t>(i)] - want[i]), 0, TOL_DEG)
          << "cusp " << i + 1 << " at " << c.ut;
  }
}

TEST(ComputeHouses, MemoGivesTheSameHouses) {
  InstantMemo memo;
  // The first instant returns after another one, so a memo that kept handing out the latest frame
  // would be caught. The comparison is exact, field by field.
  for (double ut : {2451545.0, 2460310.5, 2451545.0}) {
    const Houses a = *compute_houses(ut, 48.85, 2.35, HouseSystem::Placidus);
    const Houses b = *compute_houses(ut, 48.85, 2.35, HouseSystem::Placidus, memo);
    EXPECT_EQ(a, b);
  }
}

}  // namespace
}  // namespace tellavor::astronomy
