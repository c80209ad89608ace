// Calendar conversion, delta T and TDB - TT against worked values.
#include "astronomy/time/delta.hpp"

#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tellavor::astronomy {
namespace {

struct DateCase {
  int year, month, day;
  double hours;
  double jd;
};

TEST(CalendarToJd, KnownDates) {
  const DateCase cases[] = {
      {0, 1, 1, 0, 1721057.5},        {1800, 1, 1, 0, 2378496.5},
      {2000, 1, 1, 12, 2451545.0},    {2201, 1, 1, 0, 2524958.5},
      {2300, 12, 31, 0, 2561481.5},   {1582, 10, 4, 0, 2299159.5},
      {1582, 10, 15, 0, 2299160.5},   {1600, 2, 29, 0, 2305506.5},
      {1500, 2, 29, 0, 2268991.5},    {1999, 12, 31, 18, 2451544.25},
      {1858, 11, 17, 0, 2400000.5},   {2024, 2, 29, 6, 2460369.75},
  };
  for (const DateCase& c : cases) {
    const auto jd = calendar_to_jd(c.year, static_cast<std::uint8_t>(c.month),
                                   static_cast<std::uint8_t>(c.day), c.hours);
    ASSERT_TRUE(jd.has_value()) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(*jd, c.jd) << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(CalendarToJd, RefusalsInOrderOfChecks) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Refusal {
    int year, month, day;
    double hours;
    TimeError error;
  };
  const Refusal cases[] = {
      {1582, 10, 10, 0, TimeError::InvalidDate},  {1582, 10, 5, 0, TimeError::InvalidDate},
      {1582, 10, 14, 23, TimeError::InvalidDate}, {1900, 2, 29, 0, TimeError::InvalidDate},
      {2001, 2, 29, 0, TimeError::InvalidDate},   {2000, 4, 31, 0, TimeError::InvalidDate},
      {2000, 13, 1, 0, TimeError::InvalidDate},   {2000, 0, 1, 0, TimeError::InvalidDate},
      {2000, 1, 0, 0, TimeError::InvalidDate},    {2000, 1, 1, 24.0, TimeError::InvalidDate},
      {2000, 1, 1, -0.5, TimeError::InvalidDate}, {2301, 1, 1, 0, TimeError::OutOfRange},
      {-1, 1, 1, 0, TimeError::OutOfRange},       {2301, 13, 40, 0, TimeError::OutOfRange},
      {2000, 1, 1, nan, TimeError::NonFinite},    {1900, 2, 29, nan, TimeError::NonFinite},
      {-5, 1, 1, inf, TimeError::NonFinite},      {2000, 1, 1, -inf, TimeError::NonFinite},
  };
  for (const Refusal& c : cases) {
    const auto jd = calendar_to_jd(c.year, static_cast<std::uint8_t>(c.month),
                                   static_cast<std::uint8_t>(c.day), c.hours);
    ASSERT_FALSE(jd.has_value()) << c.year << "-" << c.month << "-" << c.day << " " << c.hours;
    EXPECT_EQ(jd.error(), c.error) << c.year << "-" << c.month << "-" << c.day << " " << c.hours;
  }
}

TEST(CalendarToJd, AgreesWithErfaOnGregorianDates) {
  // ERFA's eraCal2jd is proleptic Gregorian, so it serves from 15 October 1582.
  for (int year = 1583; year <= 2300; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (const int day : {1, 17, 28}) {
        double d1 = 0, d2 = 0;
        ASSERT_EQ(eraCal2jd(year, month, day, &d1, &d2), 0);
        const auto jd = calendar_to_jd(year, static_cast<std::uint8_t>(month),
                                       static_cast<std::uint8_t>(day), 6.0);
        ASSERT_TRUE(jd.has_value());
        EXPECT_EQ(*jd, d1 + d2 + 0.25) << year << "-" << month << "-" << day;
      }
    }
  }
}

TEST(CalendarToJd, LastInstantOfDayStaysOnThatDay) {
  for (const int year : {0, 1000, 1582, 1800, 2000, 2300}) {
    const double next = *calendar_to_jd(year, 3, 2, 0);
    const auto late = calendar_to_jd(year, 3, 1, 23.999999999999996);
    ASSERT_TRUE(late.has_value());
    EXPECT_LT(*late, next) << year;
    EXPECT_GT(*late, next - 1e-9) << year;
  }
}

TEST(TimeErrorDebugForm, VariantNames) {
  EXPECT_EQ(debug_form(TimeError::InvalidDate), "InvalidDate");
  EXPECT_EQ(debug_form(TimeError::NonFinite), "NonFinite");
  EXPECT_EQ(debug_form(TimeError::OutOfRange), "OutOfRange");
}

TEST(DeltaT, TableAndSplinePoints) {
  struct Point {
    double jd, seconds, tolerance;
  };
  const Point points[] = {
      {2378496.5, 18.714 + 7.832191999999865e-6 * 155 * 155, 1e-11},   // 1800, spline row 8
      {2415020.5, -1.977 + 7.832191999999865e-6 * 55 * 55, 1e-11},     // 1900, row 23
      {2434378.5, 30.002 + 7.832191999999865e-6 * 2 * 2, 1e-12},       // 1953, not blended
      {2435108.5, 31.07, 1e-12},                                       // 1955, table
      {2451544.5, 63.8285, 1e-12},                                     // 2000, table
      {2463598.5, 70.98, 0},                                           // 2033, exact
      // Inside rows, where a wrong row would show (worked by hand).
      {2380523.25, 16.379071017183097, 1e-9},   // 1805.55, row 8
      {2360334.5, 16.603945852945294, 1e-9},    // 1750.27, row 7
      {2195932.5, 629.7299642079709, 1e-8},     // 1300.14 (Julian calendar), row 3
  };
  for (const Point& p : points) {
    EXPECT_NEAR(delta_t(p.jd), p.seconds, p.tolerance) << p.jd;
  }
  EXPECT_EQ(delta_t(2463598.5), 70.98);
  // After 2033: the last slope and the parabola, one century on.
  const double d = 36525.0;
  EXPECT_NEAR(delta_t(2463598.5 + d), 70.98 + 0.0009836065573770477 * d + 31.4, 1e-9);
}

TEST(DeltaT, FormulasToTheLastBit) {
  // Worked independently in double precision with each square taken before
  // its product (c (d / 36525)^2, not (c d / 36525) d / 36525) and the first
  // guess of the year a true division by 365.2425. Every row here comes out
  // one bit or more off with the other order of operations.
  struct Exact {
    double jd, seconds;
  };
  const Exact rows[] = {
      {2541436.75, 290.14740112286444},     // after 2033: the parabola
      {2551784.0, 340.7588056006403},
      {2436544.25, 32.636808625163276},     // yearly table, Hermite pieces
      {2441535.5, 42.90775946694511},
      {2434934.0, 30.82047581195112},       // blend of spline and table
      {2435092.75, 31.055403006726838},
      {2400847.25, 9.059830535079888},      // spline rows and the parabola term
      {2411608.75, -3.9600223500919087},
      // About 300,000 years back the first guess of the year stays six years
      // off, so its last bit (division or product) decides the result.
      {-107850594.77250001, 87490374396.4568},
  };
  for (const Exact& r : rows) EXPECT_EQ(delta_t(r.jd), r.seconds) << r.jd;
}

TEST(DeltaT, ContinuousAtJoins) {
  // 1 Jan 1953 and 1955 (blend ends) and 2033 (table to parabola), plus the
  // spline's own joins at 1800 and 1900.
  for (const double jd : {2434378.5, 2435108.5, 2463598.5, 2378496.5, 2415020.5, 2299160.5}) {
    const double eps = 1e-4;  // days
    EXPECT_NEAR(delta_t(jd - eps), delta_t(jd + eps), 1e-5) << jd;
  }
}

TEST(DeltaT, DefinedEverywhere) {
  EXPECT_TRUE(std::isnan(delta_t(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_TRUE(std::isfinite(delta_t(0.0)));          // 4713 BC, row 1 extrapolated
  EXPECT_TRUE(std::isfinite(delta_t(-1e12)));        // beyond the 32-bit years
  EXPECT_TRUE(std::isfinite(delta_t(1721057.5)));    // year 0
  // Ancient values are large and positive (the spline's -720 piece).
  EXPECT_GT(delta_t(1721057.5), 10000.0);
}

TEST(TdbMinusTt, AgreesWithErfaFullSeries) {
  // eraDtdb sums all 787 terms of Fairhead & Bretagnon at the geocentre; the
  // terms left out here add up to at most about 0.3 microseconds in 1800-2200.
  constexpr double TRUNCATION_S = 4e-7;
  for (double jd = 2378496.5; jd < 2524958.5; jd += 9.73) {
    EXPECT_NEAR(tdb_minus_tt(jd), eraDtdb(jd, 0.0, 0.0, 0.0, 0.0, 0.0), TRUNCATION_S) << jd;
  }
}

TEST(TdbMinusTt, AtJ2000AndBounds) {
  EXPECT_NEAR(tdb_minus_tt(2451545.0), -9.9387e-5, 5e-10);
  // The annual term dominates: |TDB - TT| stays below 1.7 ms over 1800-2200.
  for (double jd = 2378496.5; jd < 2524958.5; jd += 37.3) {
    EXPECT_LT(std::fabs(tdb_minus_tt(jd)), 1.7e-3) << jd;
  }
  EXPECT_TRUE(std::isnan(tdb_minus_tt(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
}  // namespace tellavor::astronomy
