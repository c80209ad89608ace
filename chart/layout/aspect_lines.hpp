// Aspect lines inside the aspect circle: one line per (merged) aspect with its
// glyph moved off earlier glyphs and axis ends, a dot per conjunction, and with
// several wheels the numbered endpoint markers and line tags.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include "chart/layout/records.hpp"
#include "chart/render_chart.hpp"

namespace tellavor::chart {

struct ChartTheme;

struct AspectLinesLayout {
  std::vector<AspectLine> aspect_lines;
  std::vector<AspectMarker> endpoint_markers;
  std::vector<LineTag> line_tags;
};

// `wheels` must be complete: their cusp lines are obstacles for the glyphs.
AspectLinesLayout layout_aspect_lines(const RenderChart& chart, double orientation,
                                      double aspect_radius, std::span<const WheelLayout> wheels,
                                      const ChartTheme& theme);

// Stable sort, ascending by the IEEE-754 total order of the key.
void sort_pairs_by_f64(std::vector<std::pair<double, double>>& pairs);

}  // namespace tellavor::chart
