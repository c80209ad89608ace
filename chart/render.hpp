// Drawing entry of the chart library: re-checks a built chart, finds its
// aspects again on a private copy and writes it as one SVG document (UTF-8,
// one element per line), together with the writer's number and text helpers.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "chart/model.hpp"
#include "chart/render_chart.hpp"

namespace tellavor::chart {

struct ChartTheme;

// The chart as SVG text, or the first failed check's message. `chart` is not
// changed; any number of calls may run at once.
std::expected<std::string, RenderError> render_chart(const ChartSpec& chart);

// Prints a checked chart. Fails only with "invalid ring accent" or
// "duplicate placement for '{}'", before anything is written.
std::expected<std::string, RenderError> render_svg(const RenderChart& chart,
                                                   const ChartTheme& theme);

// Appends x rounded to hundredths (x * 100 rounded half away from zero), with
// trailing fraction zeros dropped: 300, -50, 2.8, 0.65, -0.01. NaN prints 0.
void fmt_svg_number(std::string& out, double x);

// The longest text fmt_svg_number writes ("-92233720368547758.07"), with room.
inline constexpr std::size_t SVG_NUMBER_MAX = 24;

// The same text written to `out` (room for SVG_NUMBER_MAX bytes); returns its length.
std::size_t write_svg_number(char* out, double x);

// Appends `text` (UTF-8) with & < > " ' as entities; tab, line feed and
// carriage return kept; other control characters, U+FFFE, U+FFFF and bytes
// that are not UTF-8 become U+FFFD.
void write_xml_escaped(std::string& out, std::string_view text);

}  // namespace tellavor::chart
