// Polar mapping, normalisation and label spreading.
#include "chart/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tellavor::chart {
namespace {

TEST(PolarPoint, CardinalAnglesAreExact) {
  struct Case {
    double angle;
    double x;
    double y;
  };
  const Case cases[] = {
      {0.0, 200.0, 300.0},   {90.0, 300.0, 400.0}, {180.0, 400.0, 300.0},
      {270.0, 300.0, 200.0}, {360.0, 200.0, 300.0}, {-0.0, 200.0, 300.0},
      {720.0, 200.0, 300.0}, {-90.0, 300.0, 200.0},
  };
  for (const Case& c : cases) {
    const Point p = polar_point(100.0, c.angle);
    EXPECT_EQ(p.x, c.x) << c.angle;
    EXPECT_EQ(p.y, c.y) << c.angle;
  }
  const Point centre = polar_point(0.0, 123.0);
  EXPECT_EQ(centre.x, 300.0);
  EXPECT_EQ(centre.y, 300.0);
}

TEST(PolarPoint, UsesItsOwnSeriesNotThePlatformSine) {
  // At 16.15 degrees the series and the C library differ in the last bits; the
  // drawing must carry the series value on every platform.
  const Point p = polar_point(1.0, 16.15);
  EXPECT_EQ(p.x, 299.03946321433745);
  EXPECT_EQ(p.y, 300.27815298558363);
  EXPECT_NE(p.y, std::sin(16.15 * 0.017453292519943295) + 300.0);
  const Point q = polar_point(254.0, 123.456);
  EXPECT_EQ(q.x, 440.02929684853802);
  EXPECT_EQ(q.y, 511.91459606196088);
}

TEST(PolarPoint, FortyFiveDegreesBranches) {
  // At 45 the series runs on 45 itself (no swap); just above, on 90 - r with
  // sine and cosine swapped. The truncated series is good to about 3e-14 there.
  const Point p = polar_point(1.0, 45.0);
  const Point above = polar_point(1.0, std::nextafter(45.0, 90.0));
  EXPECT_NEAR(300.0 - p.x, p.y - 300.0, 1e-13);
  EXPECT_NEAR(above.x, p.x, 1e-13);
  EXPECT_NEAR(above.y, p.y, 1e-13);
  for (double a = 0.0; a < 360.0; a += 7.25) {
    const Point r = polar_point(1.0, a);
    EXPECT_NEAR(r.x, 300.0 - std::cos(a * M_PI / 180.0), 1e-13) << a;
    EXPECT_NEAR(r.y, 300.0 + std::sin(a * M_PI / 180.0), 1e-13) << a;
  }
}

TEST(NormalizeDegrees, EqualsTheRemainderDefinition) {
  auto by_definition = [](double a) {
    double r = std::fmod(a, 360.0);
    if (r < 0.0) r += 360.0;
    return r == 360.0 ? 0.0 : r + 0.0;
  };
  const double edges[] = {360.0, -360.0, 359.99999999999994, -359.99999999999994, 0.0, -0.0,
                          1e-300, -1e-300, 719.5, -719.5, 1e20, -1e20, 180.0, -180.0};
  for (double a : edges) {
    for (double v : {a, std::nextafter(a, 1e300), std::nextafter(a, -1e300)}) {
      const double got = normalize_degrees(v);
      EXPECT_EQ(got, by_definition(v)) << std::hexfloat << v;
      EXPECT_FALSE(std::signbit(got)) << std::hexfloat << v;
    }
  }
  for (double a = -1000.0; a < 1000.0; a += 0.37) EXPECT_EQ(normalize_degrees(a), by_definition(a)) << a;
  EXPECT_TRUE(std::isnan(normalize_degrees(std::nan(""))));
}

TEST(NormalizeDegrees, IntoHalfOpenTurn) {
  EXPECT_EQ(normalize_degrees(725.0), 5.0);
  EXPECT_EQ(normalize_degrees(-90.0), 270.0);
  EXPECT_EQ(normalize_degrees(360.0), 0.0);
  EXPECT_FALSE(std::signbit(normalize_degrees(-0.0)));
  // A tiny negative angle rounds to 360 when shifted; it must come back as +0.
  const double tiny = normalize_degrees(-1e-20);
  EXPECT_EQ(tiny, 0.0);
  EXPECT_FALSE(std::signbit(tiny));
}

std::vector<double> spread_by_angle(const std::vector<double>& angles, double g) {
  return spread_angles(
      angles,
      [&](std::size_t i, std::size_t j) {
        return total_order_less(normalize_degrees(angles[i]), normalize_degrees(angles[j]));
      },
      g);
}

TEST(SpreadAngles, Cases) {
  struct Case {
    std::vector<double> in;
    double g;
    std::vector<double> out;
  };
  const Case cases[] = {
      {{}, 8.0, {}},
      {{725.0}, 8.0, {5.0}},
      {{100.0, 102.0}, 8.0, {97.0, 105.0}},
      {{102.0, 100.0}, 8.0, {105.0, 97.0}},
      {{359.0, 1.0}, 8.0, {356.0, 4.0}},
      {{1.0, 359.0}, 8.0, {4.0, 356.0}},
      {{10.0, 12.0, 14.0}, 8.0, {4.0, 12.0, 20.0}},
      {{50.0, 50.0, 50.0, 50.0}, 8.0, {38.0, 46.0, 54.0, 62.0}},
      {{10.0, 100.0}, 8.0, {10.0, 100.0}},
      // 2 apart: merge to 97/105, which then meets 110 (within 8 of 105):
      // centre (101 * 2 + 110) / 3 = 104, so 96, 104, 112.
      {{100.0, 102.0, 110.0}, 8.0, {96.0, 104.0, 112.0}},
  };
  for (const Case& c : cases) {
    const std::vector<double> got = spread_by_angle(c.in, c.g);
    ASSERT_EQ(got.size(), c.out.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i], c.out[i], 1e-9) << "item " << i << " of case starting " << c.in.front();
    }
  }
}

TEST(SpreadAngles, GapShrinksToFitTheCircle) {
  std::vector<double> angles(60, 0.0);
  for (std::size_t i = 0; i < angles.size(); ++i) angles[i] = static_cast<double>(i) * 6.0;
  const std::vector<double> got = spread_by_angle(angles, 8.0);
  // 60 items: the gap is 360 / 60 = 6, so evenly spaced items stay put
  // (modulo the common centre shift of the one merged cluster).
  for (std::size_t i = 1; i < got.size(); ++i) {
    EXPECT_NEAR(normalize_degrees(got[i] - got[i - 1]), 6.0, 1e-9) << i;
  }
}

TEST(SpreadAngles, WrapMergeAcrossAriesRestartsFromTheFront) {
  // 357, 359, 1, 3: the two pairs first merge on each side of 0, then across it.
  const std::vector<double> angles = {357.0, 359.0, 1.0, 3.0};
  const std::vector<double> got = spread_by_angle(angles, 8.0);
  EXPECT_NEAR(got[0], 348.0, 1e-9);
  EXPECT_NEAR(got[1], 356.0, 1e-9);
  EXPECT_NEAR(got[2], 4.0, 1e-9);
  EXPECT_NEAR(got[3], 12.0, 1e-9);
}

TEST(TotalOrder, NegativeZeroFirstAndNaNLast) {
  EXPECT_TRUE(total_order_less(-0.0, 0.0));
  EXPECT_FALSE(total_order_less(0.0, -0.0));
  EXPECT_TRUE(total_order_less(-1.0, -0.5));
  EXPECT_TRUE(total_order_less(1.0, 2.0));
  EXPECT_TRUE(total_order_less(-INFINITY, -1e300));
  EXPECT_TRUE(total_order_less(INFINITY, std::nan("")));
}

}  // namespace
}  // namespace tellavor::chart
