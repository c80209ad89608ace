// Placement of aspect lines, glyphs, conjunction dots, line tags and endpoint
// markers. A glyph starts at its line's midpoint and slides along the line out
// of the nearest forbidden interval (earlier glyphs, axis dots, arrowheads).
#include "chart/layout/aspect_lines.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <tuple>

#include "chart/aspects.hpp"
#include "chart/longitude.hpp"
#include "chart/themes.hpp"

namespace tellavor::chart {

// Turns a chart's aspect entries into positioned marks, in a fixed sequence. Entries become
// records, and the records are drawn in order; each placed glyph becomes an obstacle for the later
// ones, so record order affects the picture. With several wheels, drawing also collects endpoint
// angles and groups line ends by exact longitude; tags and markers are then derived from those two
// collections. Wheels travel as bit masks, bit w standing for wheel w, in eight-bit fields, so
// wheel indexes must stay below 8.
void sort_pairs_by_f64(std::vector<std::pair<double, double>>& pairs) {
  // Plain < on doubles stops being a valid sort order once a NaN appears; a total order keeps the
  // sort well defined. Pairs with equal keys keep their insertion order.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& a, const auto& b) { return total_order_less(a.first, b.first); });
}

namespace {

constexpr double EPS = 1e-10;

// a modulo 360 by truncating remainder, then + 360 when negative.
double mod360(double a) {
  // fmod keeps the sign of its first argument, so -725 gives -5 here and 355 after the correction
  // below.
  double r = std::fmod(a, 360.0);
  if (r < 0.0) r += 360.0;
  return r;
}

// The body must be on that wheel, because the search result is dereferenced directly. The returned
// reference points into the chart.
const BodyPlacement& find_placement(const RenderChart& chart, std::uint64_t wheel, ChartBody body) {
  const auto& placements = chart.wheels[wheel].placements;
  return *std::find_if(placements.begin(), placements.end(),
                       [&](const BodyPlacement& p) { return p.body == body; });
}

// One line to draw. `entry` points into the chart's aspect list, which must outlive the record.
// The masks belong to the ends as `entry` names them, and `a_is_high` says whether its end a has
// the larger longitude, so that later entries with swapped ends can be matched.
struct Merged {
  const AspectEntry* entry;
  std::uint8_t bits_a;
  std::uint8_t bits_b;
  bool a_is_high;
};

// One line as seen from one of its ends: `self` is the point on the aspect circle, `other` the far
// end, `bits` the wheels at this end.
struct SharedEnd {
  Point self;
  Point other;
  std::uint8_t bits;
};

struct EndpointAngle {
  double angle;
  std::uint8_t bits;
};

// Exact comparison is enough here: ends at the same longitude go through the same arithmetic and
// give the same double. Angles that are merely close stay separate until the markers are
// clustered.
void add_endpoint_angle(std::vector<EndpointAngle>& list, double angle, std::uint8_t bits) {
  for (EndpointAngle& e : list) {
    if (e.angle == angle) {
      e.bits |= bits;
      return;
    }
  }
  list.push_back(EndpointAngle{angle, bits});
}

// Along-line coordinate t and across-line offset h of q, for a line through p
// with unit direction d.
struct LineFrame {
  Point p;
  Point d;
  double t(Point q) const { return (q.x - p.x) * d.x + (q.y - p.y) * d.y; }
  // The sign tells the side of the line. With p at the origin and d = (1, 0), the point (3, -4)
  // has t = 3 and h = 4.
  double h(Point q) const { return d.y * (q.x - p.x) - d.x * (q.y - p.y); }
};

// Adds the chord that the line cuts from a disc. With r = 10, h = 6 and t = 3 the half chord is 8,
// giving the interval (-5, 11). A line that misses the disc or only touches it adds nothing.
void add_disc_interval(std::vector<std::pair<double, double>>& intervals, const LineFrame& f,
                       Point centre, double r) {
  const double t = f.t(centre);
  const double h = f.h(centre);
  const double w2 = r * r - h * h;
  if (w2 > EPS) {
    const double w = std::sqrt(w2);
    intervals.emplace_back(t - w, t + w);
  }
}

// Positions s at which a disc of radius g centred at P + s*d meets the triangle.
void add_arrowhead_interval(std::vector<std::pair<double, double>>& intervals,
                            const LineFrame& f, const CuspLine& line, double g) {
  const Point corners[3] = {line.tip, line.corner_a, line.corner_b};
  double ts[3];
  double hs[3];
  bool all_above = true;
  bool all_below = true;
  for (int i = 0; i < 3; ++i) {
    ts[i] = f.t(corners[i]);
    hs[i] = f.h(corners[i]);
    if (!(hs[i] >= g - EPS)) all_above = false;
    if (!(hs[i] <= EPS - g)) all_below = false;
  }
  // All three corners lie at least g away on the same side, so no position on the line brings the
  // disc into contact.
  if (all_above || all_below) return;
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  auto widen = [&](double c) {
    if (std::isnan(c)) return;
    lo = std::min(lo, c);
    hi = std::max(hi, c);
  };
  // The triangle widened by g is convex, so the line crosses it in a single interval and tracking
  // the extremes suffices. This loop covers its rounded corners, the next one its straight sides.
  for (int i = 0; i < 3; ++i) {
    const double w2 = g * g - hs[i] * hs[i];
    if (w2 > EPS) {
      const double w = std::sqrt(w2);
      widen(ts[i] - w);
      widen(ts[i] + w);
    }
  }
  const int edges[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  for (const auto& edge : edges) {
    const double t1 = ts[edge[0]];
    const double h1 = hs[edge[0]];
    const double dh = hs[edge[1]] - h1;
    // An edge parallel to the line would divide by zero below; its extreme positions come from the
    // corner discs instead.
    if (!(std::fabs(dh) > EPS)) continue;
    const double dt = ts[edge[1]] - t1;
    const double k = g / std::hypot(dt, dh);
    // p1 and p2 are the places along the edge, 0 to 1, touched by a disc centred on the line, one
    // for each side of the edge. Outside that range the contact is with a corner, which is already
    // covered.
    const double p1 = -(h1 - dt * k) / dh;
    if (p1 >= 0.0 && p1 <= 1.0) widen(p1 * dt + (dh * k + t1));
    const double p2 = -(dt * k + h1) / dh;
    if (p2 >= 0.0 && p2 <= 1.0) widen(p2 * dt + (t1 - dh * k));
  }
  // Still false if nothing widened the range, since lo and hi then keep their infinities.
  if (hi > lo) intervals.emplace_back(lo, hi);
}

// Interval lists kept from one glyph to the next, so that placing a chart's
// glyphs allocates once.
struct GlyphScratch {
  std::vector<std::pair<double, double>> intervals;
  std::vector<std::pair<double, double>> merged;
};

Point place_glyph(Point a, Point b, std::span<const Point> placed,
                  std::span<const WheelLayout> wheels, const ChartTheme& theme,
                  GlyphScratch& scratch) {
  const double g = theme.glyph_gap_radius;
  Point p{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
  const double half = std::hypot(a.x - p.x, a.y - p.y);
  // The furthest the glyph may move from the midpoint while its gap disc stays clear of the
  // endpoint dot. Returning when none is left also keeps a zero `half` out of the division below.
  const double slack = half - g - theme.endpoint_dot_radius;
  if (slack <= 0.0) return p;
  // The direction runs from the midpoint to a, so positive shifts go towards a and negative ones
  // towards b.
  const LineFrame f{p, Point{(a.x - p.x) / half, (a.y - p.y) / half}};

  std::vector<std::pair<double, double>>& intervals = scratch.intervals;
  intervals.clear();
  // Two gap discs of radius g just touch when their centres are 2g apart.
  for (Point q : placed) add_disc_interval(intervals, f, q, 2.0 * g);
  for (const WheelLayout& wheel : wheels) {
    if (!wheel.cusp_lines) continue;
    for (const CuspLine& line : *wheel.cusp_lines) {
      if (line.end == CuspEnd::Dot) {
        add_disc_interval(intervals, f, line.dot_centre,
                          line.dot_radius + theme.axis_width * 0.5 + g);
      } else if (line.end == CuspEnd::Arrowhead) {
        add_arrowhead_interval(intervals, f, line, g);
      }
    }
  }
  if (intervals.empty()) return p;
  sort_pairs_by_f64(intervals);

  std::vector<std::pair<double, double>>& merged = scratch.merged;
  merged.clear();
  merged.push_back(intervals.front());
  for (std::size_t i = 1; i < intervals.size(); ++i) {
    // Fetched again on each pass, because push_back may move the vector's storage.
    auto& current = merged.back();
    // Intervals that merely touch stay separate, so a glyph may sit exactly between two obstacles.
    if (intervals[i].first < current.second - EPS) {
      current.second = std::max(current.second, intervals[i].second);
    } else {
      merged.push_back(intervals[i]);
    }
  }
  for (const auto& [start, end] : merged) {
    if (start < -EPS && end > EPS) {
      // The nearer side wins; a tie goes towards end a.
      const double shift = end <= EPS - start ? end : start;
      if (std::fabs(shift) <= slack + EPS) {
        p = Point{p.x + shift * f.d.x, p.y + shift * f.d.y};
      }
      break;
    }
  }
  return p;
}

// Expects a non-empty mask and gives its lowest wheel: 4 (binary 100) gives 2.
std::size_t wheel_of_bit(std::uint8_t bits) {
  return static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(bits)));
}

bool tag_clear(Point t, Point s, Point other_end, std::span<const Point> obstacles,
               std::span<const Point> glyphs, std::span<const LineTag> tags) {
  // The tests are written as negated >= so that a NaN distance counts as not clear.
  if (!(segment_distance(t, s, other_end) >= 8.0)) return false;
  for (Point q : obstacles) {
    if (!(distance(t, q) >= 11.0)) return false;
  }
  for (Point q : glyphs) {
    if (!(distance(t, q) >= 17.0)) return false;
  }
  for (const LineTag& q : tags) {
    if (!(distance(t, q.point) >= 14.0)) return false;
  }
  return true;
}

// Expects both angles within one turn: 359 and 2 differ by 357, which becomes 3.
double circular_distance(double v, double w) {
  const double d = std::fabs(v - w);
  return std::min(d, 360.0 - d);
}

// Merges the entries that draw the same line on several wheels (the same kind
// between the same two longitudes) into one record that remembers every wheel at
// each end. With one wheel each entry is its own record.
std::vector<Merged> merge_entries(const RenderChart& chart) {
  std::vector<Merged> records;
  records.reserve(chart.aspects.size());
  if (chart.wheels.size() == 1) {
    for (const AspectEntry& entry : chart.aspects) records.push_back(Merged{&entry, 1, 1, false});
    return records;
  }
  std::map<std::tuple<std::uint8_t, ExactArcseconds, ExactArcseconds>, std::size_t> keys;
  for (const AspectEntry& entry : chart.aspects) {
    const ExactArcseconds& la = find_placement(chart, entry.wheel_a, entry.body_a).longitude;
    const ExactArcseconds& lb = find_placement(chart, entry.wheel_b, entry.body_b).longitude;
    const bool a_high = la > lb;  // equal longitudes: end a counts as low
    const auto bit_a = static_cast<std::uint8_t>(1u << entry.wheel_a);
    const auto bit_b = static_cast<std::uint8_t>(1u << entry.wheel_b);
    // The lower longitude goes first in the key, so a line listed from either end finds the same
    // record.
    auto key = a_high ? std::make_tuple(static_cast<std::uint8_t>(entry.kind), lb, la)
                      : std::make_tuple(static_cast<std::uint8_t>(entry.kind), la, lb);
    // records.size() is the index the new record receives, provided the push_back follows before
    // anything else is added.
    auto [it, inserted] = keys.try_emplace(std::move(key), records.size());
    if (inserted) {
      records.push_back(Merged{&entry, bit_a, bit_b, a_high});
      continue;
    }
    Merged& record = records[it->second];
    if (a_high == record.a_is_high) {
      record.bits_a |= bit_a;
      record.bits_b |= bit_b;
    } else {
      // This entry names its ends the other way round, so its masks are crossed. If wheel 0 lists
      // 10 to 100 degrees and wheel 1 lists 100 to 10, both ends of the record carry mask 3.
      record.bits_a |= bit_b;
      record.bits_b |= bit_a;
    }
  }
  return records;
}

// What drawing the lines leaves for the tags and markers of several wheels.
struct DrawnLines {
  std::vector<Point> glyphs;
  std::vector<EndpointAngle> endpoint_angles;
  std::map<ExactArcseconds, std::vector<SharedEnd>> shared_ends;
};

// One line (with its glyph placed) or conjunction dot per record.
DrawnLines draw_lines(const RenderChart& chart, const std::vector<Merged>& records,
                      double orientation, double radius, std::span<const WheelLayout> wheels,
                      const ChartTheme& theme, std::vector<AspectLine>& aspect_lines) {
  const bool several = chart.wheels.size() > 1;
  auto polar = [&](double r, double a) { return polar_point(r, a - orientation); };
  // Each placement's angle and point on the circle, found once: a body is at
  // the end of many lines.
  struct End {
    const BodyPlacement* placement = nullptr;
    double degrees = 0.0;
    Point point;
  };
  std::vector<std::array<End, BODY_COUNT>> ends(chart.wheels.size());
  for (std::size_t w = 0; w < chart.wheels.size(); ++w) {
    const auto first = first_placements(chart.wheels[w]);
    for (std::size_t b = 0; b < BODY_COUNT; ++b) {
      // Absent bodies keep a null placement, so aspect entries must name only bodies that their
      // wheel holds.
      if (first[b] == nullptr) continue;
      const double d = arcseconds_to_degrees(first[b]->longitude);
      ends[w][b] = End{first[b], d, polar(radius, d)};
    }
  }
  DrawnLines out;
  GlyphScratch scratch;
  aspect_lines.reserve(records.size());
  out.glyphs.reserve(records.size());
  for (const Merged& record : records) {
    const AspectEntry& entry = *record.entry;
    const End& end_a = ends[entry.wheel_a][static_cast<std::size_t>(entry.body_a)];
    const End& end_b = ends[entry.wheel_b][static_cast<std::size_t>(entry.body_b)];
    const double u = end_a.degrees;
    const double v = end_b.degrees;
    if (entry.kind == AspectKind::Conjunction) {
      double w = mod360(v - u);
      // Takes the short way round, so the dot falls between the bodies across 0 Aries: u = 350 and
      // v = 10 give w = 20 and a mean of 360, stored as angle 0.
      if (w > 180.0) w -= 360.0;
      const double mean = w * 0.5 + u;
      if (several) {
        add_endpoint_angle(out.endpoint_angles, mod360(mean),
                           static_cast<std::uint8_t>(record.bits_a | record.bits_b));
      }
      AspectLine line;
      line.has_line = false;
      line.kind = entry.kind;
      line.end_a = polar(radius, mean);
      aspect_lines.push_back(line);
      continue;
    }
    const Point a = end_a.point;
    const Point b = end_b.point;
    if (several) {
      // Keyed by exact longitude rather than by point, so only truly coincident ends are grouped.
      // Conjunctions are not entered here.
      out.shared_ends[end_a.placement->longitude].push_back(SharedEnd{a, b, record.bits_a});
      out.shared_ends[end_b.placement->longitude].push_back(SharedEnd{b, a, record.bits_b});
      add_endpoint_angle(out.endpoint_angles, mod360(u), record.bits_a);
      add_endpoint_angle(out.endpoint_angles, mod360(v), record.bits_b);
    }
    const Point p = place_glyph(a, b, out.glyphs, wheels, theme, scratch);
    out.glyphs.push_back(p);
    AspectLine line;
    line.has_line = true;
    line.kind = entry.kind;
    line.end_a = a;
    line.end_b = b;
    line.glyph_point = p;
    aspect_lines.push_back(line);
  }
  return out;
}

// Numbered tags on two single-wheel lines of different wheels that leave one
// shared point, where both tags keep clear of the other marks.
std::vector<LineTag> tag_shared_points(const DrawnLines& drawn, double orientation, double radius) {
  std::vector<LineTag> tags;
  std::vector<Point> obstacles;
  obstacles.reserve(drawn.endpoint_angles.size());
  for (const EndpointAngle& e : drawn.endpoint_angles) {
    obstacles.push_back(polar_point(radius, e.angle - orientation));
  }
  for (const auto& [longitude, ends] : drawn.shared_ends) {
    // Tags tell apart exactly two lines, each belonging to one wheel at this end and to different
    // wheels.
    if (ends.size() != 2) continue;
    const std::uint8_t d0 = ends[0].bits;
    const std::uint8_t d1 = ends[1].bits;
    if (d0 == d1 || std::popcount(static_cast<unsigned>(d0)) != 1 ||
        std::popcount(static_cast<unsigned>(d1)) != 1) {
      continue;
    }
    // The lower wheel's tag sits 32 from the shared point and the other 48. They are therefore at
    // least 16 apart whatever the angle, which meets the 14 required between tags without testing
    // one against the other.
    const double dist1 = d0 < d1 ? 32.0 : 48.0;
    const double dist2 = d1 < d0 ? 32.0 : 48.0;
    const Point s1 = ends[0].self;
    const Point o1 = ends[0].other;
    const Point s2 = ends[1].self;
    const Point o2 = ends[1].other;
    const double l1 = distance(o1, s1);
    // Keeps the tag in the half of the line nearer the shared point.
    if (l1 <= 2.0 * dist1) continue;
    const Point t1{dist1 * (o1.x - s1.x) / l1 + s1.x, dist1 * (o1.y - s1.y) / l1 + s1.y};
    if (!tag_clear(t1, s1, o2, obstacles, drawn.glyphs, tags)) continue;
    const double l2 = distance(o2, s2);
    if (l2 <= 2.0 * dist2) continue;
    const Point t2{dist2 * (o2.x - s2.x) / l2 + s2.x, dist2 * (o2.y - s2.y) / l2 + s2.y};
    if (!tag_clear(t2, s2, o1, obstacles, drawn.glyphs, tags)) continue;
    // Both tags are added together, after both have passed, so a point never carries just one.
    tags.push_back(LineTag{t1, wheel_of_bit(d0)});
    tags.push_back(LineTag{t2, wheel_of_bit(d1)});
  }
  return tags;
}

// Clusters the endpoint angles (within 8 degrees, the largest cluster first),
// then stacks one marker per wheel outwards from the aspect circle at each.
std::vector<AspectMarker> stack_endpoint_markers(const std::vector<EndpointAngle>& endpoint_angles,
                                                 std::size_t wheel_count, double orientation,
                                                 double radius) {
  std::vector<EndpointAngle> remaining = endpoint_angles;
  std::vector<EndpointAngle> taken;
  while (!remaining.empty()) {
    std::size_t best_count = 0;
    double best_angle = 0.0;
    for (const EndpointAngle& e : remaining) {
      std::size_t count = 0;
      for (const EndpointAngle& o : remaining) {
        // Each angle counts itself, so an isolated one has a count of 1. For 10, 16 and 22 the
        // counts are 2, 3 and 2, and 16 absorbs the others.
        if (circular_distance(e.angle, o.angle) < 8.0) ++count;
      }
      if (count > best_count || (count == best_count && e.angle < best_angle)) {
        best_count = count;
        best_angle = e.angle;
      }
    }
    // No two remaining angles are close, so all are kept as they are.
    if (best_count <= 1) {
      taken.insert(taken.end(), remaining.begin(), remaining.end());
      break;
    }
    std::uint8_t bits = 0;
    std::vector<EndpointAngle> rest;
    for (const EndpointAngle& e : remaining) {
      // The chosen angle is at distance 0 from itself and always leaves the list, so the loop
      // ends.
      if (circular_distance(best_angle, e.angle) < 8.0) {
        bits |= e.bits;
      } else {
        rest.push_back(e);
      }
    }
    taken.push_back(EndpointAngle{best_angle, bits});
    remaining = std::move(rest);
  }
  std::vector<AspectMarker> markers;
  for (const EndpointAngle& e : taken) {
    std::size_t j = 0;
    for (std::size_t m = 0; m < wheel_count; ++m) {
      if ((e.bits >> m) & 1u) {
        // j counts only wheels present, so mask 5 puts wheel 0 at +14 and wheel 2 at +32 with no
        // gap. The chart layout leaves 18 units per wheel for this: two wheels at radius 160 put
        // marker centres at up to 192, inside the innermost ring base of 196.
        const double r = radius + 14.0 + 18.0 * static_cast<double>(j);
        markers.push_back(AspectMarker{polar_point(r, e.angle - orientation), m});
        ++j;
      }
    }
  }
  return markers;
}

}  // namespace

AspectLinesLayout layout_aspect_lines(const RenderChart& chart, double orientation,
                                      double aspect_radius, std::span<const WheelLayout> wheels,
                                      const ChartTheme& theme) {
  AspectLinesLayout out;
  const std::vector<Merged> records = merge_entries(chart);
  const DrawnLines drawn =
      draw_lines(chart, records, orientation, aspect_radius, wheels, theme, out.aspect_lines);
  // With one wheel no endpoint angles or shared ends were collected, and tags and markers stay
  // empty.
  if (chart.wheels.size() == 1) return out;
  out.line_tags = tag_shared_points(drawn, orientation, aspect_radius);
  out.endpoint_markers =
      stack_endpoint_markers(drawn.endpoint_angles, chart.wheels.size(), orientation, aspect_radius);
  return out;
}

}  // namespace tellavor::chart
