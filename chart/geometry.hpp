// Polar geometry of the chart wheel and the spreading of crowded labels.
// Angles are degrees (zodiac angle minus orientation = screen angle: 0 left of
// the centre, 90 below, 180 right, 270 above); points are SVG user units.
#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <span>
#include <vector>

namespace tellavor::chart {

struct Point {
  double x = 0.0;
  double y = 0.0;
};

// The centre of the 600 x 600 drawing square.
inline constexpr double CENTRE = 300.0;

// Euclidean distance between two points.
double distance(Point a, Point b);

// Distance from p to the segment a-b; the projection parameter is clamped to
// [0, 1] (a NaN parameter stays NaN, and so does the distance).
double segment_distance(Point p, Point a, Point b);

// a modulo 360 into [0, 360); -0 and values that round to 360 become +0.
double normalize_degrees(double a);

// The screen point at `radius` from (300, 300) at screen angle `angle`.
// Uses its own Taylor-series sine and cosine so that every platform draws the
// same coordinates.
Point polar_point(double radius, double angle);

// The series' sine and cosine of a screen angle, for drawing several points on
// one ray: at(r) gives exactly polar_point(r, angle).
struct Ray {
  double sin_a = 0.0;
  double cos_a = 1.0;
  Point at(double radius) const { return Point{CENTRE - cos_a * radius, sin_a * radius + CENTRE}; }
};
Ray ray_at(double angle);

// One group of items drawn side by side while spreading.
struct LabelCluster {
  std::size_t first = 0;  // position, in sorted order, of the group's first item
  std::size_t count = 1;
  double centre = 0.0;    // degrees, not normalised (may pass 360 after a wrap merge)
};

// Spreading on items already sorted: `sorted[k]` is the index of the k-th item.
std::vector<double> spread_sorted(std::span<const double> angles,
                                  std::span<const std::size_t> sorted,
                                  double min_separation);

// Spreads `angles` so that neighbours on the circle are at least
// `min_separation` apart (or 360 / n when that is smaller). `less(i, j)` is the
// caller's ordering of items i and j; the sort is stable. Result i belongs to
// input i and is normalised.
template <class Less>
std::vector<double> spread_angles(std::span<const double> angles, Less less,
                                  double min_separation) {
  std::vector<std::size_t> order(angles.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), less);
  return spread_sorted(angles, order, min_separation);
}

// The order of house and axis labels: normalised angle, IEEE-754 total order.
bool total_order_less(double a, double b);

}  // namespace tellavor::chart
