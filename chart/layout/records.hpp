// Records of a laid-out chart: every coordinate, radius and text reference the
// SVG writer prints. Coordinates are SVG user units (64-bit floats, rounded only
// when printed); text views point into the chart and the theme.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "chart/geometry.hpp"
#include "chart/model.hpp"

namespace tellavor::chart {

struct SignSector {
  Point outer_start;
  Point inner_start;
  Point outer_end;
  Point glyph_point;
  std::uint8_t sign = 0;  // 0 Aries ... 11 Pisces
};

struct TickLine {
  Point outer;
  Point inner;
};

// Which line a CuspLine draws: a half of the Asc/Dsc or MC/IC axis, or a cusp.
enum class CuspAxis : std::uint8_t { Ascendant, Midheaven, House };
// How a line ends: the arrowhead at the Asc, the dot at the MC, nothing elsewhere.
enum class CuspEnd : std::uint8_t { Arrowhead, Dot, Plain };

// One drawn radial line of a wheel.
struct CuspLine {
  CuspAxis axis = CuspAxis::House;
  CuspEnd end = CuspEnd::Plain;
  Point from;
  Point to;
  Point band_from;  // house cusps only: the part across the zodiac band
  Point band_to;
  Point tip;        // arrowhead only
  Point corner_a;
  Point corner_b;
  double dot_radius = 0.0;  // dot only
  Point dot_centre;
};

inline constexpr std::array<std::string_view, 4> ANGLE_LABELS = {"Asc", "Dsc", "MC", "IC"};
inline constexpr std::array<std::string_view, 12> HOUSE_NUMERALS = {
    "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};

struct HouseLabel {
  std::string_view text;
  Point point;
  std::uint8_t degree_in_sign = 0;
};

struct PlacedBody {
  const BodyPlacement* placement = nullptr;
  bool show_label = false;
  Point label_point;  // set when show_label
  bool retrograde = false;
  Point retrograde_point;  // set when retrograde
  Point leader_start;
  Point leader_control;
  Point leader_end;
  Point glyph_point;
};

struct WheelLayout {
  std::vector<PlacedBody> bodies;
  std::optional<std::vector<CuspLine>> cusp_lines;  // absent: no axis and no cusp drawn
  std::vector<HouseLabel> house_labels;
  std::string_view legend_label;
  std::string_view colour;
  std::string_view leader_colour;
  double ring_radius = 0.0;
  std::optional<Point> badge;  // several wheels only
};

struct AspectLine {
  bool has_line = false;  // false: a conjunction, drawn as a dot at end_a
  AspectKind kind = AspectKind::Conjunction;
  Point end_a;
  std::optional<Point> end_b;
  Point glyph_point;  // lines only
};

struct AspectMarker {
  Point point;
  std::size_t wheel = 0;  // 0-based
};

struct LineTag {
  Point point;
  std::size_t wheel = 0;  // 0-based
};

struct ChartLayout {
  std::array<TickLine, 360> ticks{};
  std::array<SignSector, 12> sectors{};
  std::vector<WheelLayout> wheels;
  std::optional<std::vector<AspectLine>> aspect_lines;
  std::vector<AspectMarker> endpoint_markers;
  std::vector<LineTag> line_tags;
  std::optional<std::string_view> title;
  double width = 0.0;
  double height = 0.0;
  std::array<double, 4> view_box{};  // x, y, width, height
  Point centre{300.0, 300.0};
  double band_outer = 0.0;
  double band_inner = 0.0;
  double aspect_radius = 0.0;
  Point legend_origin;
  double mask_size = 600.0;
};

}  // namespace tellavor::chart
