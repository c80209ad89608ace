// The six built-in chart themes: every colour, dash pattern, font, stroke width, glyph
// scale and small drawing size of the SVG chart, as constant records shared read-only.
// Colours are "#RRGGBB" in upper case; dashes are SVG dash-array texts; sizes are SVG user units.
#pragma once

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tellavor::chart {

struct ChartTheme {
  // Texts. An absent optional text means the element or attribute using it is not written.
  std::string_view inner_fill;
  std::string_view band_fill;
  std::optional<std::string_view> background_fill;
  std::string_view ring_stroke;
  std::string_view tick_stroke;
  std::string_view leader_stroke;
  std::string_view sign_glyph_stroke;
  std::string_view body_glyph_stroke;
  std::string_view font_family;
  std::string_view degree_label_fill;
  std::string_view house_label_fill;
  std::string_view cusp_stroke;
  std::string_view cusp_band_stroke;
  std::string_view asc_axis_stroke;
  std::string_view mc_axis_stroke;
  std::optional<std::string_view> mc_axis_dash;
  std::string_view circle_stroke;
  std::string_view square_stroke;
  std::optional<std::string_view> square_dash;
  std::string_view trine_stroke;
  std::optional<std::string_view> trine_dash;
  std::string_view quincunx_stroke;
  std::optional<std::string_view> quincunx_dash;
  std::string_view gap_fill;
  std::array<std::string_view, 4> wheel_colours;
  std::optional<std::array<std::string_view, 12>> sign_fills;  // Aries first

  // Numbers.
  double ring_width;
  double tick_width;
  double leader_width;
  double sign_glyph_scale;
  double sign_glyph_width;
  double body_glyph_scale;
  double body_glyph_width;
  double degree_label_size;
  double degree_label_length;
  double house_label_size;
  double degree_superscript_size;
  double cusp_width;
  double axis_width;
  double axis_dot_radius;
  double arrow_length;
  double arrow_half_width;
  double arrow_tip_offset;
  double circle_width;
  double aspect_width;
  double glyph_gap_radius;
  double endpoint_dot_radius;
  double conjunction_dot_radius;
  double aspect_glyph_scale;
  double aspect_glyph_width;
};

extern const ChartTheme TELLAVOR_THEME;
extern const ChartTheme IRIS_THEME;
extern const ChartTheme ECLIPSE_THEME;
extern const ChartTheme CLASSIC_THEME;
extern const ChartTheme SLATE_THEME;
extern const ChartTheme INK_THEME;

// The theme for a keyword, matched without regard to ASCII case; no keyword gives
// "tellavor". The pointer is never null and points at one of the records above.
// Error: "unknown theme '{}'; expected tellavor, iris, eclipse, classic, slate or ink".
std::expected<const ChartTheme*, std::string> theme_by_name(std::optional<std::string_view> keyword);

}  // namespace tellavor::chart
