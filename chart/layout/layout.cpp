// Chart layout. One wheel uses fixed radii inside the 600 x 600 square; several
// wheels nest outwards from the aspect circle, each ring as wide as its lines
// and labels need, and the view box grows around them and the legend.
#include "chart/layout/layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "chart/layout/aspect_lines.hpp"
#include "chart/layout/houses.hpp"
#include "chart/longitude.hpp"
#include "chart/themes.hpp"

namespace tellavor::chart {
namespace {

constexpr double DEGREES_PER_RADIAN = 57.29577951308232;

bool flag_or(const std::optional<bool>& a, const std::optional<bool>& b) {
  if (a) return *a;
  if (b) return *b;
  return true;
}

WheelVisibility visibility_of(const WheelSpec& wheel, const VisibilityRow& chart) {
  const VisibilityRow& w = wheel.visibility;
  auto axis = [&](Visibility item) {
    if (w[item]) return *w[item];
    if (w[Visibility::Angles]) return *w[Visibility::Angles];
    if (chart[item]) return *chart[item];
    if (chart[Visibility::Angles]) return *chart[Visibility::Angles];
    return true;
  };
  WheelVisibility v;
  v.houses = flag_or(w[Visibility::Houses], chart[Visibility::Houses]);
  v.labels = flag_or(w[Visibility::Labels], chart[Visibility::Labels]);
  v.asc_dsc = axis(Visibility::AscDsc);
  v.mc_ic = axis(Visibility::McIc);
  return v;
}

WheelRadii one_wheel_radii() {
  WheelRadii r;
  r.axis_inner = 0.0;
  r.cusp_inner = 180.0;
  r.cusp_outer = 314.0;
  r.angle_end = 324.0;
  r.band_from = 254.0;
  r.band_to = 292.0;
  r.leader = 254.0;
  r.glyph = 225.0;
  r.degree_label = 200.0;
  r.house_label = 356.0;
  return r;
}

WheelRadii ring_radii(double b) {
  WheelRadii r;
  r.axis_inner = b;
  r.cusp_inner = b;
  r.cusp_outer = b + 92.0;
  r.angle_end = b + 96.0;
  r.band_from = b + 80.0;
  r.band_to = b + 80.0;
  r.leader = b + 80.0;
  r.glyph = b + 46.0;
  r.degree_label = b + 21.0;
  r.house_label = b + 129.0;
  return r;
}

// The label points spread round the wheel at the label radius, in label order.
std::vector<HouseLabel> spread_house_labels(const std::vector<LabelSource>& labels,
                                            const WheelRadii& radii, bool several,
                                            double orientation) {
  std::vector<double> angles;
  angles.reserve(labels.size());
  for (const LabelSource& l : labels) angles.push_back(l.longitude.degrees);
  const double min_sep = several ? (48.0 / radii.house_label) * DEGREES_PER_RADIAN : 8.0;
  const std::vector<double> spread = spread_angles(
      angles,
      [&](std::size_t i, std::size_t j) {
        return total_order_less(normalize_degrees(angles[i]), normalize_degrees(angles[j]));
      },
      min_sep);
  std::vector<HouseLabel> out;
  out.reserve(labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    Point p = polar_point(radii.house_label, spread[i] - orientation);
    p.y = p.y + 5.0;
    out.push_back(HouseLabel{
        labels[i].text, p,
        static_cast<std::uint8_t>((labels[i].longitude.arc_minutes % 1800) / 60)});
  }
  return out;
}

// The wheel's bodies spread apart in zodiac order, each with its leader from the
// true position and its degree label and retrograde mark.
std::vector<PlacedBody> place_bodies(const std::vector<BodyPlacement>& placements,
                                     const WheelRadii& radii, bool several, bool labels,
                                     double orientation) {
  auto ray = [&](double a) { return ray_at(a - orientation); };
  std::vector<double> angles;
  angles.reserve(placements.size());
  for (const BodyPlacement& p : placements) angles.push_back(arcseconds_to_degrees(p.longitude));
  const double min_sep = several ? (34.0 / radii.degree_label) * DEGREES_PER_RADIAN : 8.0;
  const std::vector<double> spread = spread_angles(
      angles,
      [&](std::size_t i, std::size_t j) {
        return static_cast<const ExactArcseconds&>(placements[i].longitude) <
               static_cast<const ExactArcseconds&>(placements[j].longitude);
      },
      min_sep);
  std::vector<PlacedBody> out;
  out.reserve(placements.size());
  for (std::size_t i = 0; i < placements.size(); ++i) {
    const double t = angles[i];
    const double s = spread[i];
    const Ray spread_ray = ray(s);
    PlacedBody body;
    body.placement = &placements[i];
    body.glyph_point = spread_ray.at(radii.glyph);
    body.leader_start = ray(t).at(radii.leader);
    body.leader_control = spread_ray.at(radii.leader);
    body.leader_end = spread_ray.at(radii.glyph + 13.0);
    body.show_label = labels;
    if (body.show_label) {
      body.label_point = spread_ray.at(radii.degree_label);
      body.label_point.y = body.label_point.y + 3.0;
    }
    body.retrograde = placements[i].retrograde;
    if (body.retrograde) {
      body.retrograde_point = spread_ray.at(radii.degree_label);
      body.retrograde_point.y = body.retrograde_point.y + 14.0;
    }
    out.push_back(body);
  }
  return out;
}

// Lays out one wheel's lines, labels and bodies. Colours and radii of the ring
// are filled by the caller.
WheelLayout layout_wheel(const WheelSpec& wheel, const WheelVisibility& visibility,
                         const WheelRadii& radii, bool several, double orientation,
                         const ChartTheme& theme) {
  WheelLayout out;
  std::vector<CuspLine> lines;
  std::vector<LabelSource> labels;
  layout_houses(wheel, visibility, radii, orientation, theme, lines, labels);
  if (!lines.empty()) {
    if (visibility.labels) out.house_labels = spread_house_labels(labels, radii, several, orientation);
    out.cusp_lines = std::move(lines);
  }
  out.bodies = place_bodies(wheel.placements, radii, several, visibility.labels, orientation);
  return out;
}

// Whether a badge at screen angle `angle` keeps clear of the wheel's own content.
bool badge_clear(const WheelLayout& wheel, double glyph_radius, double angle) {
  const Point p = polar_point(glyph_radius + 20.0, angle);
  if (wheel.cusp_lines) {
    for (const CuspLine& line : *wheel.cusp_lines) {
      if (!(segment_distance(p, line.from, line.to) >= 17.0)) return false;
    }
  }
  for (const PlacedBody& body : wheel.bodies) {
    if (!(distance(p, body.glyph_point) >= 26.0)) return false;
    if (!(segment_distance(p, body.leader_start, body.leader_end) >= 24.0)) return false;
  }
  return true;
}

// Candidate k = 0, -1, +1, -2, +2, ..., -719, +719, -720 (1,440 in all).
double badge_candidate(int index) {
  const int k = index == 0 ? 0 : ((index % 2 == 1) ? -((index + 1) / 2) : index / 2);
  return 270.0 + static_cast<double>(k) * 0.25;
}
constexpr int BADGE_CANDIDATES = 1440;

std::size_t char_count(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

double orientation_of(const RenderChart& chart) {
  if (chart.orientation.kind == ChartOrientation::Kind::Asc &&
      chart.orientation.wheel < chart.wheels.size() && chart.wheels[chart.orientation.wheel].asc) {
    return chart.wheels[chart.orientation.wheel].asc->degrees;
  }
  return 0.0;
}

// What the later steps need from the wheels once they are laid out.
struct LaidOutWheels {
  std::vector<double> glyph_radii;  // per wheel, for the badges
  double outer_base = 0.0;          // B: the ring radius of the outermost wheel
};

// Lays the wheels out from the innermost (last) outwards, the base radius growing
// with each wheel's lines and labels, and gives each its ring radius, legend text
// and colours.
LaidOutWheels layout_wheels(const RenderChart& chart, double orientation, const ChartTheme& theme,
                            std::vector<WheelLayout>& wheels) {
  const std::size_t n = chart.wheels.size();
  const bool several = n > 1;
  LaidOutWheels out;
  out.glyph_radii.resize(n);
  wheels.resize(n);
  double base = chart.aspects.empty() ? 160.0 : 160.0 + 18.0 * static_cast<double>(n);
  for (std::size_t idx = n; idx-- > 0;) {
    const WheelSpec& spec = chart.wheels[idx];
    const WheelVisibility visibility = visibility_of(spec, chart.visibility);
    const WheelRadii radii = several ? ring_radii(base) : one_wheel_radii();
    WheelLayout wheel = layout_wheel(spec, visibility, radii, several, orientation, theme);
    out.glyph_radii[idx] = radii.glyph;
    if (several) {
      double next = base + 80.0;
      if (wheel.cusp_lines) next += visibility.labels ? 76.0 : 32.0;
      wheel.ring_radius = next;
      base = next;
    } else {
      wheel.ring_radius = 254.0;
    }
    wheel.legend_label = spec.label ? std::string_view(*spec.label)
                         : spec.title ? std::string_view(*spec.title)
                                      : std::string_view();
    wheel.colour = spec.accent ? std::string_view(*spec.accent) : theme.wheel_colours[idx];
    wheel.leader_colour = spec.accent ? std::string_view(*spec.accent) : theme.leader_stroke;
    wheels[idx] = std::move(wheel);
  }
  out.outer_base = base;
  return out;
}

// Ring badges: one common angle near the top if one suits every wheel, else
// an angle per wheel (270 when none suits it).
void place_badges(std::vector<WheelLayout>& wheels, const std::vector<double>& glyph_radii) {
  const std::size_t n = wheels.size();
  for (int i = 0; i < BADGE_CANDIDATES; ++i) {
    const double angle = badge_candidate(i);
    bool all = true;
    for (std::size_t w = 0; w < n && all; ++w) all = badge_clear(wheels[w], glyph_radii[w], angle);
    if (all) {
      for (std::size_t w = 0; w < n; ++w) wheels[w].badge = polar_point(glyph_radii[w] + 20.0, angle);
      return;
    }
  }
  for (std::size_t w = 0; w < n; ++w) {
    double chosen = 270.0;
    for (int i = 0; i < BADGE_CANDIDATES; ++i) {
      const double angle = badge_candidate(i);
      if (badge_clear(wheels[w], glyph_radii[w], angle)) {
        chosen = angle;
        break;
      }
    }
    wheels[w].badge = polar_point(glyph_radii[w] + 20.0, chosen);
  }
}

// Several wheels: the band outside the outermost ring, and a square view box wide
// enough for the rings with their badges and for the longest legend label.
void set_ring_bounds(ChartLayout& out, double outer_base) {
  const std::size_t n = out.wheels.size();
  out.band_inner = outer_base + 14.0;
  out.band_outer = out.band_inner + 38.0;
  const double r = out.band_outer + 8.0;
  std::size_t c = 0;
  for (const WheelLayout& w : out.wheels) c = std::max(c, char_count(w.legend_label));
  const double legend = static_cast<double>(c) * 15.0 + 64.0;
  const double ring_size = static_cast<double>(n) * 22.0 + r * 2.0 + 8.0;
  const double size = ring_size > legend ? ring_size : legend;
  out.view_box = {-(size * 0.5 - 300.0), 300.0 - r, size, size};
  out.width = size;
  out.height = size;
  out.legend_origin = r * 2.0 < legend ? Point{20.0 - (size * 0.5 - 300.0), r + 300.0 + 12.0}
                                       : Point{20.0 + (300.0 - r), r + 300.0 + 12.0};
}

// One wheel: the fixed band and a margin for what its lines carry (labels,
// arrowhead and dot, plain lines, nothing).
void set_one_wheel_bounds(ChartLayout& out) {
  const WheelLayout& w = out.wheels[0];
  double m = 0.0;
  if (w.cusp_lines) {
    if (!w.house_labels.empty()) {
      m = 84.0;
    } else {
      bool marked = false;
      for (const CuspLine& line : *w.cusp_lines) marked = marked || line.end != CuspEnd::Plain;
      m = marked ? 37.0 : 20.0;
    }
  }
  out.view_box = {-m, -m, 600.0 + 2.0 * m, 600.0 + 2.0 * m};
  out.width = (300.0 + m) * 2.0;
  out.height = out.width;
  out.band_outer = 292.0;
  out.band_inner = 254.0;
  out.legend_origin = Point{0.0, 0.0};
}

// The 12 sign sectors and 360 degree ticks of the zodiac band.
void layout_band(ChartLayout& out, double orientation) {
  // Points on one ray share its sine and cosine.
  auto ray = [&](double a) { return ray_at(a - orientation); };
  for (int i = 0; i < 12; ++i) {
    const Ray start = ray(static_cast<double>(30 * i));
    SignSector& s = out.sectors[static_cast<std::size_t>(i)];
    s.outer_start = start.at(out.band_outer);
    s.inner_start = start.at(out.band_inner);
    s.outer_end = ray(static_cast<double>(30 * i + 30)).at(out.band_outer);
    s.glyph_point = ray(static_cast<double>(30 * i + 15)).at((out.band_outer + out.band_inner) * 0.5);
    s.sign = static_cast<std::uint8_t>(i);
  }
  for (int d = 0; d < 360; ++d) {
    const double length = d % 10 == 0 ? 14.0 : d % 5 == 0 ? 10.0 : 6.0;
    const Ray tick = ray(static_cast<double>(d));
    TickLine& t = out.ticks[static_cast<std::size_t>(d)];
    t.outer = tick.at(out.band_inner);
    t.inner = tick.at(out.band_inner - length);
  }
}

}  // namespace

ChartLayout layout_chart(const RenderChart& chart, const ChartTheme& theme) {
  ChartLayout out;
  const bool several = chart.wheels.size() > 1;
  const double orientation = orientation_of(chart);
  if (chart.title) {
    out.title = *chart.title;
  } else if (!several && chart.wheels[0].title) {
    out.title = *chart.wheels[0].title;
  }
  out.aspect_radius = several ? 160.0 : 180.0;
  out.mask_size = 600.0;

  const LaidOutWheels wheels = layout_wheels(chart, orientation, theme, out.wheels);
  if (several) {
    place_badges(out.wheels, wheels.glyph_radii);
    set_ring_bounds(out, wheels.outer_base);
  } else {
    set_one_wheel_bounds(out);
  }
  layout_band(out, orientation);

  if (!chart.aspects.empty()) {
    AspectLinesLayout lines =
        layout_aspect_lines(chart, orientation, out.aspect_radius, out.wheels, theme);
    out.aspect_lines = std::move(lines.aspect_lines);
    out.endpoint_markers = std::move(lines.endpoint_markers);
    out.line_tags = std::move(lines.line_tags);
  }
  return out;
}

}  // namespace tellavor::chart
