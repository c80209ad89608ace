// compute_natal: the instant grammar, the range ends of the bundled compact
// file, how failures are sorted into kinds, and a whole chart against the
// same pipeline rebuilt from ERFA routines.
#include "astronomy/natal/natal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "astronomy/positions/testing/bundled_ephemeris.hpp"
#include "astronomy/positions/testing/erfa_oracle.hpp"
#include "astronomy/time/delta.hpp"

namespace tellavor::astronomy {
namespace {

const CompactEphemeris& eph() {
  const CompactEphemeris* e = testing::bundled_ephemeris();
  EXPECT_NE(e, nullptr) << "resources/de441-1800-2200.ephem did not load";
  return *e;
}

NatalRequest request(std::string instant, std::optional<Site> site = std::nullopt,
                     HouseSystem sys = HouseSystem::Placidus) {
  return NatalRequest{site, std::move(instant), sys};
}

// Serves the bundled file but fails one body.
class FailingSource final : public EphemerisSource {
 public:
  // Held by reference, so the wrapped source must outlive this object.
  const EphemerisSource& inner;
  std::int32_t failing;
  FailingSource(const EphemerisSource& e, std::int32_t naif) : inner(e), failing(naif) {}
  // The range passes through unchanged, so a request clears the range check and fails only when
  // the chosen body is asked for.
  std::pair<double, double> supported_jd_range() const noexcept override {
    return inner.supported_jd_range();
  }
  std::expected<StateVector, JplError> state(std::int32_t naif, double jd) const noexcept override {
    if (naif == failing) return std::unexpected(JplError::outside_coverage());
    return inner.state(naif, jd);
  }
};

// A full-range source that has no bodies at all.
class EmptyFullSource final : public EphemerisSource {
 public:
  // Instants inside the full range pass the check here and would then fail at the first body, with
  // a different error kind from a range failure.
  std::pair<double, double> supported_jd_range() const noexcept override {
    return FULL_SUPPORTED_JD_RANGE;
  }
  std::expected<StateVector, JplError> state(std::int32_t naif, double) const noexcept override {
    return std::unexpected(JplError::missing_body(naif));
  }
};

TEST(ComputeNatal, RefusesInstantsOutsideTheGrammar) {
  // Each string breaks one fixed rule or more: a lower-case z, a point without digits, a space for
  // the T, an offset, hour 24, second 60, minute 60, missing or unpadded fields, a stray letter or
  // non-ASCII bytes in the fraction, no Z, nothing at all, or a leading sign.
  const char* bad[] = {
      "2000-01-01T12:00:00z",      "2000-01-01T12:00:00.Z",  "2000-01-01 12:00:00Z",
      "2000-01-01T12:00:00+00:00Z", "2000-01-01T12:00:00+00:00", "2000-01-01T24:00:00Z",
      "2000-01-01T23:59:60Z",      "2000-01-01T23:60:00Z",   "2000-01-01T12:00Z",
      "2000-1-01T12:00:00Z",       "2000-01-01T12:00:00.5xZ", "2000-01-01T12:00:00",
      "",                          "2000-01-01T12:00:00.\xC3\xA9Z", "+2000-01-01T12:00:00Z",
  };
  for (const char* s : bad) {
    const auto r = compute_natal(eph(), request(s));
    ASSERT_FALSE(r.has_value()) << s;
    // The grammar text itself is the message, whichever rule was broken.
    EXPECT_EQ(r.error(), (NatalError{"expected YYYY-MM-DDTHH:MM:SS[.fraction]Z",
                                     NatalErrorKind::InvalidRequest}))
        << s;
  }
}

TEST(ComputeNatal, ReadsTheInstant) {
  const auto noon = compute_natal(eph(), request("2000-01-01T12:00:00Z"));
  ASSERT_TRUE(noon.has_value());
  // Noon of this day is a whole Julian day, so exact equality is fair.
  EXPECT_EQ(noon->jd_ut1, 2451545.0);
  EXPECT_EQ(noon->version, 1);
  EXPECT_EQ(noon->datetime_utc, "2000-01-01T12:00:00Z");

  const auto half = compute_natal(eph(), request("2000-01-01T12:00:00.5Z"));
  ASSERT_TRUE(half.has_value());
  EXPECT_EQ(half->datetime_utc, "2000-01-01T12:00:00.5Z");
  // Near 2451545 neighbouring doubles lie 2^-31 day apart, about 40 microseconds, so half a second
  // comes back only to within that rounding.
  EXPECT_NEAR((half->jd_ut1 - 2451545.0) * 86400, 0.5, 1e-4);

  // The seconds round to 60.0 when read as a double. The Julian day must still stay below
  // 2451545.5, the midnight that starts the next day.
  const auto last = compute_natal(eph(), request("2000-01-01T23:59:59.99999999999999999999Z"));
  ASSERT_TRUE(last.has_value());
  EXPECT_LT(last->jd_ut1, 2451545.5);
  EXPECT_GT(last->jd_ut1, 2451545.49999);
}

// The seconds with their fraction are read as one decimal number; hours
// are hour + (minute + S / 60) / 60, kept below 24.
TEST(ComputeNatal, JulianDayOfTheInstantExactly) {
  // The expected hours repeat the parser's arithmetic, operation by operation, and go through the
  // same calendar_to_jd, so exact equality tests the reading of the text alone. In the last case
  // the seconds still read below 60, but adding them as minutes to 59 rounds to 60.0, so the limit
  // below 24 applies there too.
  struct Case {
    const char* instant;
    std::int32_t year;
    std::uint8_t month, day;
    double hours;
  } cases[] = {
      {"2000-01-01T12:34:56.789Z", 2000, 1, 1, 12 + (34 + 56.789 / 60) / 60},
      {"1987-03-14T21:45:30.3Z", 1987, 3, 14, 21 + (45 + 30.3 / 60) / 60},
      {"2150-07-04T06:07:08.000000001Z", 2150, 7, 4, 6 + (7 + 8.000000001 / 60) / 60},
      {"1850-12-31T00:00:00Z", 1850, 12, 31, 0.0},
      {"2000-01-01T23:59:59.99999999999999999999Z", 2000, 1, 1, 23.999999999999996},
      {"2000-01-01T23:59:59.9999999999999Z", 2000, 1, 1, 23.999999999999996},
  };
  for (const Case& c : cases) {
    const auto r = compute_natal(eph(), request(c.instant));
    ASSERT_TRUE(r.has_value()) << c.instant << ": " << r.error().message;
    EXPECT_EQ(r->jd_ut1, *calendar_to_jd(c.year, c.month, c.day, c.hours)) << c.instant;
  }
}

TEST(ComputeNatal, CalendarAndRangeFailures) {
  // The first three dates do not exist: 2023 is no leap year, there is no month 13, and 10 October
  // 1582 lies in the gap of the calendar reform. The next two lie just outside the bundled file.
  // The range failures share one message, whether the calendar or the file's range refuses them.
  struct Case {
    const char* instant;
    const char* message;
    NatalErrorKind kind;
  } cases[] = {
      {"2023-02-29T00:00:00Z", "time: InvalidDate", NatalErrorKind::InvalidRequest},
      {"2023-13-01T00:00:00Z", "time: InvalidDate", NatalErrorKind::InvalidRequest},
      {"1582-10-10T00:00:00Z", "time: InvalidDate", NatalErrorKind::InvalidRequest},
      {"1799-12-31T23:59:59Z", "time: OutOfRange", NatalErrorKind::DateOutOfRange},
      {"2201-01-01T00:00:00Z", "time: OutOfRange", NatalErrorKind::DateOutOfRange},
      {"2400-01-01T00:00:00Z", "time: OutOfRange", NatalErrorKind::DateOutOfRange},
  };
  for (const Case& c : cases) {
    // The site is a valid one, yet the time error must be reported, since the instant is settled
    // before the houses.
    const auto r = compute_natal(eph(), request(c.instant, Site{50, 10}));
    ASSERT_FALSE(r.has_value()) << c.instant;
    EXPECT_EQ(r.error(), (NatalError{c.message, c.kind})) << c.instant;
  }
  // A full file reaches 2300; the calendar stops 2301.
  const auto r = compute_natal(EmptyFullSource{}, request("2301-01-01T00:00:00Z"));
  // Had the instant passed, this source would have failed at a body with ComputationFailed; the
  // expected kind shows that it stopped earlier.
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), (NatalError{"time: OutOfRange", NatalErrorKind::DateOutOfRange}));
}

TEST(ComputeNatal, RangeEndsOfTheCompactFileCompute) {
  // Speeds need positions on both sides of the instant, so at either end the file must hold data
  // somewhat beyond the range it declares.
  for (const char* s : {"1800-01-01T00:00:00Z", "2200-12-31T23:59:59Z"}) {
    const auto r = compute_natal(eph(), request(s, Site{51.5, -0.1}));
    ASSERT_TRUE(r.has_value()) << s << ": " << r.error().message;
    EXPECT_TRUE(r->houses.has_value());
  }
}

TEST(ComputeNatal, HousesFailuresBySort) {
  // The message is compared only up to the given prefix, which leaves open the further digits of
  // the polar limit. The sort follows houses_kind: a polar latitude makes houses unavailable,
  // while a latitude of 91, a longitude of 180.5 or a NaN is a bad request.
  struct Case {
    Site site;
    HouseSystem sys;
    std::string prefix;
    NatalErrorKind kind;
  } cases[] = {
      {{80, 10}, HouseSystem::Koch, "houses: PolarDomain { system: Koch, lat_deg: 80.0, limit_deg: 66.",
       NatalErrorKind::HousesUnavailable},
      {{-70, 10}, HouseSystem::Placidus, "houses: PolarDomain { system: Placidus, lat_deg: -70.0, ",
       NatalErrorKind::HousesUnavailable},
      {{91, 10}, HouseSystem::Placidus, "houses: InvalidSite(\"lat_deg\")", NatalErrorKind::InvalidRequest},
      {{10, std::nan("")}, HouseSystem::Placidus, "houses: NonFinite(\"lon_deg\")",
       NatalErrorKind::InvalidRequest},
      {{10, 180.5}, HouseSystem::Placidus, "houses: InvalidSite(\"lon_deg\")", NatalErrorKind::InvalidRequest},
  };
  for (const Case& c : cases) {
    const auto r = compute_natal(eph(), request("1990-06-15T08:30:00Z", c.site, c.sys));
    ASSERT_FALSE(r.has_value()) << c.prefix;
    EXPECT_EQ(r.error().message.substr(0, c.prefix.size()), c.prefix);
    EXPECT_EQ(r.error().kind, c.kind) << c.prefix;
  }
}

TEST(ComputeNatal, WithoutSiteThereAreNoHouses) {
  const auto r = compute_natal(eph(), request("1990-06-15T08:30:00Z"));
  ASSERT_TRUE(r.has_value());
  EXPECT_FALSE(r->houses.has_value());
  // The bodies are still computed, and in table order, so an index into the chart matches the same
  // index into BODY_TABLE.
  for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(r->bodies[i].body, BODY_TABLE[i].body);
}

TEST(ComputeNatal, BodyFailureNamesBodyAndInstant) {
  // 301 is the Moon's number in BODY_TABLE. The Sun is computed before it and succeeds, and the
  // houses do not use the source, so the Moon is the first failure.
  const FailingSource src(eph(), 301);
  const auto r = compute_natal(src, request("2000-01-01T12:00:00Z", Site{10, 10}));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, NatalErrorKind::ComputationFailed);
  // The message gives the instant twice: as the UT1 day, printed without decimals because it is
  // whole, and as the epoch asked of the source. That epoch is later by delta T, about 64 seconds
  // or 0.0007 day, so the comparison stops after its first decimals and resumes with the tail.
  const std::string head = "Moon at JD 2451545 UT1: astronomy: Provider { body: NaifId(301), epoch: JdTdb(2451545.000";
  EXPECT_EQ(r.error().message.substr(0, head.size()), head);
  const std::string tail = "), source: OutsideCoverage }";
  EXPECT_EQ(r.error().message.substr(r.error().message.size() - tail.size()), tail);
}

TEST(EphemerisError, DisplayTexts) {
  EXPECT_EQ(fmt_ephemeris_error(EphemerisError::open(
                "/opt/tellavor/de441-1800-2200.ephem", JplError::invalid_kernel("compact SHA-256"))),
            "opening DE441 data at /opt/tellavor/de441-1800-2200.ephem: JPL: InvalidKernel(\"compact SHA-256\")");
  // Unlike the whole day above, a day with a fraction keeps its decimals. The node appears under
  // its debug name, not the NorthNode of the chart document.
  EXPECT_EQ(fmt_ephemeris_error(EphemerisError::astronomy_failure(
                AstronomyError::invalid_input(), "UT1", 2451545.25, Body::MeanNode)),
            "MeanNode at JD 2451545.25 UT1: astronomy: InvalidInput");
}

// One chart at a known instant against the same pipeline built from ERFA:
// every body within 1 milliarcsecond, speeds consistent, cusps within 0.001".
TEST(ComputeNatal, WholeChartAgreesWithErfaPipeline) {
  const Site site{55.7558, 37.6173};
  const auto r = compute_natal(eph(), request("1987-03-14T21:45:30Z", site));
  ASSERT_TRUE(r.has_value()) << r.error().message;
  const double ut = r->jd_ut1;
  // Rebuilt from the chart's own Julian day with the formula of compute_natal, so both pipelines
  // work at the same TT instant.
  const double tt = ut + delta_t(ut) / 86400.0;
  constexpr double MAS_DEG = 1e-3 / 3600.0;
  // Index 10, the mean node, is left out: its number in the table is 0 and it is not read from the
  // ephemeris.
  for (std::size_t i = 0; i < 10; ++i) {
    const BodyPosition& b = r->bodies[i];
    const auto want = testing::erfa_place(eph(), BODY_TABLE[i].naif, tt);
    // remainder brings the difference into -180 to 180, so 359.9999 against 0.0001 counts as
    // -0.0002 and not as almost a full turn.
    EXPECT_NEAR(std::remainder(b.lon - want.lon, 360.0), 0, MAS_DEG) << BODY_TABLE[i].name;
    EXPECT_NEAR(b.lat, want.lat, MAS_DEG) << BODY_TABLE[i].name;
    EXPECT_NEAR(b.distance_au, want.distance, 1e-12) << BODY_TABLE[i].name;
    auto lon = [&](double dt) { return testing::erfa_place(eph(), BODY_TABLE[i].naif, tt + dt).lon; };
    // The differences are wrapped too, as a body may cross 0 degrees between the sampled instants.
    const double d1 = std::remainder(lon(1.0 / 32) - lon(-1.0 / 32), 360.0);
    const double d2 = std::remainder(lon(1.0 / 16) - lon(-1.0 / 16), 360.0);
    // Five-point derivative with a step of 1/32 day: at one degree a day d1 = 0.0625 and d2 =
    // 0.125, so (0.5 - 0.125) / 0.375 = 1. The result is per day of TT. Delta T changes by less
    // than a second a year here, so the missing rate differs from 1 by under 4e-8, which even at
    // the Moon's 15 degrees a day stays within the tolerance.
    EXPECT_NEAR(b.lon_speed, (8 * d1 - d2) / 0.375, 1e-6) << BODY_TABLE[i].name;
  }
  double cusps[12];
  testing::erfa_placidus(ut, tt, site.lat_deg, site.lon_deg, cusps);
  ASSERT_TRUE(r->houses.has_value());
  // The limit is 0.001 arcsecond expressed in degrees, again on the wrapped difference.
  for (std::size_t i = 0; i < 12; ++i)
    EXPECT_NEAR(std::remainder(r->houses->cusps[i] - cusps[i], 360.0), 0, 0.001 / 3600.0) << i;
}

TEST(ComputeNatal, RetrogradeFlagsFollowTheSpeed) {
  int retrograde_planets = 0;
  for (const char* s : {"1987-03-14T21:45:30Z", "2003-08-27T10:00:00Z", "2020-12-21T18:20:00Z",
                        "1850-05-05T05:05:05Z", "2150-01-01T00:00:00Z"}) {
    const auto r = compute_natal(eph(), request(s));
    ASSERT_TRUE(r.has_value());
    for (const BodyPosition& b : r->bodies) {
      EXPECT_EQ(b.retrograde, b.lon_speed < 0) << s;
      // The node is left out of the count because it runs backwards at each of these dates and
      // would make the final check pass by itself.
      if (b.body != Body::MeanNode && b.retrograde) ++retrograde_planets;
    }
    EXPECT_TRUE(r->bodies[10].retrograde);
    // The mean node goes round backwards in about 18.6 years, and 360 degrees over that time is
    // about 0.053 degree a day.
    EXPECT_NEAR(r->bodies[10].lon_speed, -0.053, 0.003);
    EXPECT_FALSE(r->bodies[0].retrograde);  // the Sun
    EXPECT_FALSE(r->bodies[1].retrograde);  // the Moon
  }
  // Without this, a flag and speed that never turned negative for a planet would still satisfy the
  // loop above.
  EXPECT_GT(retrograde_planets, 0);
}

// Sharing precession and nutation across the bodies must change no bit.
TEST(ComputeNatal, SharedFramesGiveBitIdenticalResults) {
  for (const char* s : {"1987-03-14T21:45:30Z", "2199-07-01T03:00:00.125Z"}) {
    const auto r = compute_natal(eph(), request(s, Site{-33.87, 151.21}, HouseSystem::Koch));
    ASSERT_TRUE(r.has_value());
    const double ut = r->jd_ut1, tt = ut + delta_t(ut) / 86400.0;
    // Must use the same operations in the same order as compute_natal, since the speed made with
    // it is compared bit for bit.
    const double rate = 1 + (8 * (delta_t(ut + 1.0 / 32) - delta_t(ut - 1.0 / 32)) -
                             (delta_t(ut + 1.0 / 16) - delta_t(ut - 1.0 / 16))) / 0.375 / 86400.0;
    for (std::size_t i = 0; i < 11; ++i) {
      // Called without a memo, so each body works out its own frames, whereas compute_natal shares
      // one memo among the bodies and the houses.
      const auto p = body_position(eph(), BODY_TABLE[i].kind, BODY_TABLE[i].naif, ut, tt);
      ASSERT_TRUE(p.has_value());
      const BodyPosition& b = r->bodies[i];
      // memcmp compares the stored bits, so it also tells 0.0 from -0.0, which == would treat as
      // equal.
      EXPECT_EQ(std::memcmp(&b.lon, &p->lon, sizeof(double)), 0) << i;
      EXPECT_EQ(std::memcmp(&b.lat, &p->lat, sizeof(double)), 0) << i;
      EXPECT_EQ(std::memcmp(&b.distance_au, &p->distance, sizeof(double)), 0) << i;
      const double speed = p->lon_speed * rate;
      EXPECT_EQ(std::memcmp(&b.lon_speed, &speed, sizeof(double)), 0) << i;
    }
    // The houses are likewise computed afresh without a memo; the twelve cusps are compared as one
    // block of doubles.
    const auto h = compute_houses(ut, -33.87, 151.21, HouseSystem::Koch);
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(std::memcmp(r->houses->cusps.data(), h->cusps.data(), sizeof(double) * 12), 0);
  }
}

}  // namespace
}  // namespace tellavor::astronomy
