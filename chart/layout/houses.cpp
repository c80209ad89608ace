// Axes and house cusps of one wheel. The descendant and imum coeli are the
// exact opposite points of the ascendant and midheaven. A cusp within a
// millionth of an arcsecond of a drawn axis point is hidden as that point: a
// computed chart writes its cusps and angles as separate shortest decimals of
// floats, which can miss each other by about 1e-10 arcsecond (cusp 4 as the
// float MC + 180 degrees reduced, cusp 10 as its exact opposite), far below
// anything drawn. Only this hiding rule uses the tolerance.
#include "chart/layout/houses.hpp"

#include <algorithm>

#include "chart/geometry.hpp"
#include "chart/longitude.hpp"
#include "chart/themes.hpp"

namespace tellavor::chart {
namespace {

// Points on one ray share its sine and cosine.
Ray ray(double angle, double orientation) { return ray_at(angle - orientation); }

// Whether the two points are at most 1e-6 arcsecond apart round the circle.
bool same_drawn_point(const ExactArcseconds& a, const ExactArcseconds& b) {
  // Whole seconds more than one apart both ways round cannot be within the
  // tolerance; most pairs end here, without the digit arithmetic.
  const std::uint32_t whole_apart =
      a.arcseconds > b.arcseconds ? a.arcseconds - b.arcseconds : b.arcseconds - a.arcseconds;
  if (whole_apart > 1 && whole_apart < FULL_CIRCLE_ARCSECONDS - 1) return false;
  static const ExactArcseconds TOLERANCE{{0, 0, 0, 0, 0, 1}, 0};
  static const ExactArcseconds FULL_CIRCLE{{}, FULL_CIRCLE_ARCSECONDS};
  const ExactArcseconds apart = abs_difference(a, b);
  return apart <= TOLERANCE || abs_difference(FULL_CIRCLE, apart) <= TOLERANCE;
}

}  // namespace

void layout_houses(const WheelSpec& wheel, const WheelVisibility& visibility,
                   const WheelRadii& radii, double orientation, const ChartTheme& theme,
                   std::vector<CuspLine>& lines, std::vector<LabelSource>& labels) {
  std::vector<const Longitude*> drawn_axis_points;
  Longitude opposites[2];

  auto add_axis = [&](const Longitude& point, CuspAxis axis, std::string_view text,
                      std::string_view opposite_text, Longitude& opposite) {
    const Ray axis_ray = ray(point.degrees, orientation);
    CuspLine half;
    half.axis = axis;
    half.from = axis_ray.at(radii.axis_inner);
    if (axis == CuspAxis::Ascendant) {
      half.end = CuspEnd::Arrowhead;
      half.to = axis_ray.at(radii.angle_end);
      half.tip = axis_ray.at(radii.angle_end + theme.arrow_tip_offset);
      const Point base =
          axis_ray.at(radii.angle_end + theme.arrow_tip_offset - theme.arrow_length);
      const Point unit = axis_ray.at(1.0);
      // The unit vector across the axis.
      const double ox = unit.y - CENTRE;
      const double oy = CENTRE - unit.x;
      half.corner_a = Point{base.x - theme.arrow_half_width * ox, base.y - theme.arrow_half_width * oy};
      half.corner_b = Point{base.x + theme.arrow_half_width * ox, base.y + theme.arrow_half_width * oy};
    } else {
      half.end = CuspEnd::Dot;
      half.to = axis_ray.at(radii.angle_end - theme.axis_dot_radius);
      half.dot_centre = axis_ray.at(radii.angle_end);
      half.dot_radius = theme.axis_dot_radius;
    }
    lines.push_back(half);

    opposite = opposite_point(point);
    CuspLine other;
    other.axis = axis;
    other.end = CuspEnd::Plain;
    const Ray opposite_ray = ray(opposite.degrees, orientation);
    other.from = opposite_ray.at(radii.axis_inner);
    other.to = opposite_ray.at(radii.cusp_outer);
    lines.push_back(other);

    labels.push_back(LabelSource{text, point});
    labels.push_back(LabelSource{opposite_text, opposite});
    drawn_axis_points.push_back(&point);
    drawn_axis_points.push_back(&opposite);
  };

  if (wheel.asc && visibility.asc_dsc) {
    add_axis(*wheel.asc, CuspAxis::Ascendant, ANGLE_LABELS[0], ANGLE_LABELS[1], opposites[0]);
  }
  if (wheel.mc && visibility.mc_ic) {
    add_axis(*wheel.mc, CuspAxis::Midheaven, ANGLE_LABELS[2], ANGLE_LABELS[3], opposites[1]);
  }

  if (!wheel.cusps || !visibility.houses) return;
  for (std::size_t k = 0; k < 12; ++k) {
    const Longitude& cusp = (*wheel.cusps)[k];
    const bool on_axis = std::any_of(drawn_axis_points.begin(), drawn_axis_points.end(),
                                     [&](const Longitude* p) { return same_drawn_point(*p, cusp); });
    if (on_axis) continue;
    const Ray cusp_ray = ray(cusp.degrees, orientation);
    CuspLine line;
    line.axis = CuspAxis::House;
    line.end = CuspEnd::Plain;
    line.from = cusp_ray.at(radii.cusp_inner);
    line.to = cusp_ray.at(radii.cusp_outer);
    line.band_from = cusp_ray.at(radii.band_from);
    line.band_to = cusp_ray.at(radii.band_to);
    lines.push_back(line);
    labels.push_back(LabelSource{HOUSE_NUMERALS[k], cusp});
  }
}

}  // namespace tellavor::chart
