// Axes (Asc/Dsc, MC/IC) and house cusps of one wheel: the radial lines with
// their arrowhead and dot ends, and the points that get house or axis labels.
// Radii are SVG user units, angles zodiac degrees before the orientation.
#pragma once

#include <string_view>
#include <vector>

#include "chart/layout/records.hpp"
#include "chart/model.hpp"

namespace tellavor::chart {

struct ChartTheme;

// Radii of one wheel's parts (fixed with one wheel, from the base radius with
// several).
struct WheelRadii {
  double axis_inner = 0.0;    // inner end of the axis lines
  double cusp_inner = 0.0;    // inner end of the cusp lines
  double cusp_outer = 0.0;    // outer end of cusp lines, Dsc and IC ends
  double angle_end = 0.0;     // Asc and MC ends
  double band_from = 0.0;     // part of a cusp across the zodiac band
  double band_to = 0.0;
  double leader = 0.0;        // leader start and control point
  double glyph = 0.0;         // body glyph centre
  double degree_label = 0.0;  // degree label and retrograde mark
  double house_label = 0.0;   // house numerals and axis labels
};

// Which axes and cusps a wheel draws, after the wheel and chart flags are combined.
struct WheelVisibility {
  bool houses = true;
  bool labels = true;
  bool asc_dsc = true;
  bool mc_ic = true;
};

// A point that joins the wheel's label list: its text and its longitude.
struct LabelSource {
  std::string_view text;
  Longitude longitude;
};

// Appends the wheel's axis halves (ascendant first, then midheaven) and its
// drawn cusps to `lines`, and their label points to `labels`, in that order.
// A cusp at a drawn axis point (within 1e-6 arcsecond) gives neither a line nor a label.
void layout_houses(const WheelSpec& wheel, const WheelVisibility& visibility,
                   const WheelRadii& radii, double orientation, const ChartTheme& theme,
                   std::vector<CuspLine>& lines, std::vector<LabelSource>& labels);

}  // namespace tellavor::chart
