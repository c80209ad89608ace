// Polar mapping with a fixed polynomial sine/cosine (Taylor series to the
// 13th/14th power, evaluated on [0, 45] degrees) and the cluster-merging label
// spreader used for house labels and body glyphs.
#include "chart/geometry.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tellavor::chart {

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

double segment_distance(Point p, Point a, Point b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
  if (t < 0.0) {
    t = 0.0;
  } else if (t > 1.0) {
    t = 1.0;
  }
  return distance(p, Point{a.x + t * dx, a.y + t * dy});
}


double normalize_degrees(double a) {
  // Below one turn either way fmod returns `a` itself; skip the library call.
  double r = a > -360.0 && a < 360.0 ? a : std::fmod(a, 360.0);
  if (r < 0.0) r += 360.0;
  if (r == 0.0 || r == 360.0) r = 0.0;
  return r;
}

namespace {

// The quadrant of a normalised angle, 0 for NaN: a / 90 truncated, found by
// comparison instead of division. The two agree because the rounded quotient
// reaches k exactly when a reaches 90k (no double below 90k divides to k).
std::uint32_t quadrant_of(double a) {
  return static_cast<std::uint32_t>(a >= 90.0) + static_cast<std::uint32_t>(a >= 180.0) +
         static_cast<std::uint32_t>(a >= 270.0);
}

}  // namespace

Point polar_point(double radius, double angle) { return ray_at(angle).at(radius); }

Ray ray_at(double angle) {
  const double a = normalize_degrees(angle);
  const std::uint32_t q = quadrant_of(a);
  const double r = a - static_cast<double>(q) * 90.0;
  const bool swap = r > 45.0;
  const double t = swap ? 90.0 - r : r;
  const double d = t * 0.017453292519943295;
  const double e = d * d;
  const double sd =
      d * (1.0 - e * (0.16666666666666666 -
                      e * (0.008333333333333333 -
                           e * (0.0001984126984126984 -
                                e * (2.7557319223985893e-06 -
                                     e * (2.505210838544172e-08 - e / 6227020800.0))))));
  const double cd =
      1.0 - e * (0.5 - e * (0.041666666666666664 -
                            e * (0.001388888888888889 -
                                 e * (2.48015873015873e-05 -
                                      e * (2.755731922398589e-07 -
                                           e * (2.08767569878681e-09 - e / 87178291200.0))))));
  const double sin_r = swap ? cd : sd;
  const double cos_r = swap ? sd : cd;
  double sin_a = 0.0;
  double cos_a = 0.0;
  switch (q) {
    case 0: sin_a = sin_r; cos_a = cos_r; break;
    case 1: sin_a = cos_r; cos_a = -sin_r; break;
    case 2: sin_a = -sin_r; cos_a = -cos_r; break;
    default: sin_a = -cos_r; cos_a = sin_r; break;
  }
  return Ray{sin_a, cos_a};
}

bool total_order_less(double a, double b) {
  // IEEE-754 totalOrder on the bit patterns: flip negatives so that the signed
  // integer order matches (-0 before +0, NaNs at the ends).
  auto key = [](double v) {
    auto bits = std::bit_cast<std::int64_t>(v);
    return bits < 0 ? bits ^ std::numeric_limits<std::int64_t>::max() : bits;
  };
  return key(a) < key(b);
}

namespace {

bool clusters_meet(const LabelCluster& lo, double lo_centre, const LabelCluster& hi,
                   double hi_centre, double g) {
  const double n1 = static_cast<double>(lo.count - 1);
  const double n2 = static_cast<double>(hi.count - 1);
  return n2 * g * 0.5 + (n1 * g * 0.5 + g) > (hi_centre - lo_centre) + 1e-12;
}

}  // namespace

std::vector<double> spread_sorted(std::span<const double> angles,
                                  std::span<const std::size_t> sorted,
                                  double min_separation) {
  const std::size_t n = angles.size();
  std::vector<double> result(n);
  if (n == 0) return result;
  if (n == 1) {
    result[0] = normalize_degrees(angles[0]);
    return result;
  }
  const double full_gap = 360.0 / static_cast<double>(n);
  const double g = min_separation < full_gap ? min_separation : full_gap;

  std::vector<LabelCluster> clusters;
  clusters.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    clusters.push_back(LabelCluster{k, 1, normalize_degrees(angles[sorted[k]])});
  }

  // Restart from the front after every merge: the order in which pairs merge
  // decides the result, so it is kept simple and fixed.
  while (clusters.size() > 1) {
    bool merged = false;
    for (std::size_t i = 0; i + 1 < clusters.size(); ++i) {
      LabelCluster& a = clusters[i];
      const LabelCluster& b = clusters[i + 1];
      if (clusters_meet(a, a.centre, b, b.centre, g)) {
        const double n1 = static_cast<double>(a.count);
        const double n2 = static_cast<double>(b.count);
        a.centre = a.centre + n2 / (n1 + n2) * (b.centre - a.centre);
        a.count += b.count;
        clusters.erase(clusters.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        merged = true;
        break;
      }
    }
    if (merged) continue;
    // Across 0 degrees Aries: the last cluster against the first one a turn on.
    LabelCluster& last = clusters.back();
    const LabelCluster& front = clusters.front();
    const double wrapped = front.centre + 360.0;
    if (!clusters_meet(last, last.centre, front, wrapped, g)) break;
    const double n1 = static_cast<double>(last.count);
    const double n2 = static_cast<double>(front.count);
    last.centre = last.centre + n2 / (n1 + n2) * (wrapped - last.centre);
    last.count += front.count;
    clusters.erase(clusters.begin());
  }

  for (const LabelCluster& c : clusters) {
    const double start = static_cast<double>(c.count - 1) * g * (-0.5) + c.centre;
    for (std::size_t j = 0; j < c.count; ++j) {
      const std::size_t item = sorted[(c.first + j) % n];
      result[item] = normalize_degrees(static_cast<double>(j) * g + start);
    }
  }
  return result;
}

}  // namespace tellavor::chart
