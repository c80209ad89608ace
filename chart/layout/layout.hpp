// The chart layout: turns the render entry's checked chart into a ChartLayout
// (zodiac band, sectors, ticks, each wheel's axes, cusps, labels and bodies,
// ring badges, bounds and the aspect lines), so that the writer only prints.
#pragma once

#include "chart/layout/records.hpp"
#include "chart/render_chart.hpp"

namespace tellavor::chart {

struct ChartTheme;

// Relies on the render entry's checks: one to four wheels, the orientation
// wheel exists and has an ascendant, aspect ends are placed, no body twice.
ChartLayout layout_chart(const RenderChart& chart, const ChartTheme& theme);

}  // namespace tellavor::chart
