// The six built-in chart themes as constant data, and keyword lookup.
#include "chart/themes.hpp"

#include <utility>


namespace tellavor::chart {
namespace {

// Defines six constant theme records and finds one by keyword. make_theme builds each record at
// compile time from the theme's own texts and a set of stroke widths, and fixes the remaining
// sizes for all six. theme_by_name compares a lower-cased copy of the keyword with a table and
// returns the address of a record, so callers share the records and own nothing. A new theme needs
// a record, a table entry and its name in the error message.
constexpr std::string_view F1 = "Montserrat, 'Open Sans', sans-serif";
constexpr std::string_view F2 = "Arial, sans-serif";

// Texts of one theme, in table order; numbers are filled from one of the two sets below.
struct ThemeTexts {
  // The themes below fill this by position, and many neighbouring members have the same type, so
  // swapping two of them still compiles and puts colours on the wrong elements.
  std::string_view inner, band;
  std::optional<std::string_view> background;
  std::string_view ring, tick, leader, sign_glyph, body_glyph, font, degree_label, house_label,
      cusp, cusp_band, asc_axis, mc_axis;
  std::optional<std::string_view> mc_dash;
  std::string_view circle, square;
  std::optional<std::string_view> square_dash;
  std::string_view trine;
  std::optional<std::string_view> trine_dash;
  std::string_view quincunx;
  std::optional<std::string_view> quincunx_dash;
  std::string_view gap;
  std::array<std::string_view, 4> wheels;
  std::optional<std::array<std::string_view, 12>> sign_fills;
};

// Holds only the widths that differ between the two sets. It is filled by position too:
// COMMON_NUMBERS reads tick 0.65, leader 0.85, cusp 0.7, circle 0.8, aspect 1.2.
struct ThemeNumbers {
  double tick_width, leader_width, cusp_width, circle_width, aspect_width;
};

constexpr ThemeNumbers COMMON_NUMBERS{0.65, 0.85, 0.7, 0.8, 1.2};
constexpr ThemeNumbers INK_NUMBERS{0.9, 1.0, 1.0, 1.0, 1.5};

// Designated initialisers must follow the declaration order of ChartTheme, so moving a field there
// means moving it here. A literal number below changes all six themes at once.
constexpr ChartTheme make_theme(const ThemeTexts& t, const ThemeNumbers& n) {
  return ChartTheme{
      .inner_fill = t.inner,
      .band_fill = t.band,
      .background_fill = t.background,
      .ring_stroke = t.ring,
      .tick_stroke = t.tick,
      .leader_stroke = t.leader,
      .sign_glyph_stroke = t.sign_glyph,
      .body_glyph_stroke = t.body_glyph,
      .font_family = t.font,
      .degree_label_fill = t.degree_label,
      .house_label_fill = t.house_label,
      .cusp_stroke = t.cusp,
      .cusp_band_stroke = t.cusp_band,
      .asc_axis_stroke = t.asc_axis,
      .mc_axis_stroke = t.mc_axis,
      .mc_axis_dash = t.mc_dash,
      .circle_stroke = t.circle,
      .square_stroke = t.square,
      .square_dash = t.square_dash,
      .trine_stroke = t.trine,
      .trine_dash = t.trine_dash,
      .quincunx_stroke = t.quincunx,
      .quincunx_dash = t.quincunx_dash,
      .gap_fill = t.gap,
      .wheel_colours = t.wheels,
      .sign_fills = t.sign_fills,
      .ring_width = 1.3,
      .tick_width = n.tick_width,
      .leader_width = n.leader_width,
      .sign_glyph_scale = 0.3,
      .sign_glyph_width = 1.8,
      .body_glyph_scale = 0.25,
      .body_glyph_width = 1.8,
      .degree_label_size = 9.5,
      .degree_label_length = 25,
      .house_label_size = 13,
      .degree_superscript_size = 9,
      .cusp_width = n.cusp_width,
      .axis_width = 2.8,
      .axis_dot_radius = 5.6,
      .arrow_length = 15,
      .arrow_half_width = 7,
      .arrow_tip_offset = 5,
      .circle_width = n.circle_width,
      .aspect_width = n.aspect_width,
      .glyph_gap_radius = 10,
      .endpoint_dot_radius = 2.5,
      .conjunction_dot_radius = 3.5,
      .aspect_glyph_scale = 0.16,
      .aspect_glyph_width = 1.6,
  };
}

constexpr std::nullopt_t NONE = std::nullopt;

}  // namespace

// A constexpr variable at namespace scope has internal linkage by default; the extern declaration
// in themes.hpp, seen first, gives it the external linkage other files need. The NONE in third
// place leaves this theme without a background fill.
constexpr ChartTheme TELLAVOR_THEME = make_theme(
    ThemeTexts{"#FFF8E1", "#3B1F6B", NONE, "#D4870A", "#2C2C2C", "#D4870A", "#F0B429", "#3B1F6B",
               F1, "#2C2C2C", "#2C2C2C", "#2C2C2C", "#2C2C2C", "#CE3038", "#206BC4", NONE,
               "#D4870A", "#D62828", NONE, "#2E9E44", NONE, "#8E44AD", NONE, "#FFF8E1",
               {"#3B1F6B", "#905300", "#006766", "#96395A"}, NONE},
    COMMON_NUMBERS);

constexpr ChartTheme IRIS_THEME = make_theme(
    ThemeTexts{"#FFFCF6", "#EDE5FA", "#FFFFFF", "#986111", "#635477", "#986111", "#492274",
               "#482071", F1, "#32273F", "#32273F", "#635477", "#635477", "#B82442", "#215AA5",
               NONE, "#986111", "#BD293B", NONE, "#167243", NONE, "#7836A5", NONE, "#FFFCF6",
               {"#482071", "#905300", "#006766", "#96395A"}, NONE},
    COMMON_NUMBERS);

// Dark fills with light strokes. The gap fill must repeat the inner fill, here #24163C, or the
// discs under aspect glyphs would show.
constexpr ChartTheme ECLIPSE_THEME = make_theme(
    ThemeTexts{"#24163C", "#392057", "#160E28", "#E6AF4B", "#C7B4E6", "#E6AF4B", "#FFE19A",
               "#FFCE64", F1, "#FFF5DD", "#FFF5DD", "#C7B4E6", "#C7B4E6", "#FF8997", "#87CAFF",
               NONE, "#E6AF4B", "#FF9292", NONE, "#83E5AC", NONE, "#CCA3FF", NONE, "#24163C",
               {"#FFCE64", "#BFACFF", "#69DCD9", "#FF9DB8"}, NONE},
    COMMON_NUMBERS);

// The sign fills repeat four colours three times, so sign i has colour i mod 4: Aries, Leo and
// Sagittarius, at 0, 4 and 8, share #FFD6CF.
constexpr ChartTheme CLASSIC_THEME = make_theme(
    ThemeTexts{"#EFF6FF", "#FFD6CF", "#FFFFFF", "#526981", "#506781", "#516882", "#192D43",
               "#18314E", F2, "#15283C", "#15283C", "#506781", "#506781", "#B42038", "#005B98",
               NONE, "#526981", "#B72E20", NONE, "#006659", "7 3", "#753894", "2 3", "#EFF6FF",
               {"#18488A", "#9D4008", "#00675A", "#713F95"},
               std::array<std::string_view, 12>{"#FFD6CF", "#CDECD7", "#FFF1B9", "#CFDFFF",
                                                "#FFD6CF", "#CDECD7", "#FFF1B9", "#CFDFFF",
                                                "#FFD6CF", "#CDECD7", "#FFF1B9", "#CFDFFF"}},
    COMMON_NUMBERS);

constexpr ChartTheme SLATE_THEME = make_theme(
    ThemeTexts{"#20252C", "#303944", "#181B20", "#9AAABB", "#A6B6C7", "#98ABBC", "#EBF5FF",
               "#F2F7FC", F2, "#E1E8F0", "#E1E8F0", "#A6B6C7", "#A6B6C7", "#FF8992", "#77C7FF",
               NONE, "#9AAABB", "#FFA175", NONE, "#65D7EA", "7 3", "#D5ADFF", "2 3", "#20252C",
               {"#A1CFFF", "#FFBD74", "#77E0B9", "#E4ABFF"}, NONE},
    COMMON_NUMBERS);

// With every stroke black, dashes tell lines apart: the midheaven axis is 12 4 against a solid
// ascendant, trines are 7 3, quincunxes 2 3 and squares solid.
constexpr ChartTheme INK_THEME = make_theme(
    ThemeTexts{"#FFFFFF", "#FFFFFF", "#FFFFFF", "#000000", "#000000", "#000000", "#000000",
               "#000000", F2, "#000000", "#000000", "#000000", "#000000", "#000000", "#000000",
               "12 4", "#000000", "#000000", NONE, "#000000", "7 3", "#000000", "2 3", "#FFFFFF",
               {"#000000", "#000000", "#000000", "#000000"}, NONE},
    INK_NUMBERS);

std::expected<const ChartTheme*, std::string> theme_by_name(std::optional<std::string_view> keyword) {
  // An absent keyword picks the default, but an empty one goes on to the table and fails.
  if (!keyword) return &TELLAVOR_THEME;
  // ASCII-only lower-casing: a non-ASCII letter never matches a keyword.
  std::string lower(*keyword);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  struct Entry {
    std::string_view name;
    const ChartTheme* theme;
  };
  // The table is local, but its pointers lead to records with static lifetime, so the returned
  // address outlives the call.
  const Entry entries[] = {
      {"tellavor", &TELLAVOR_THEME}, {"iris", &IRIS_THEME},   {"eclipse", &ECLIPSE_THEME},
      {"classic", &CLASSIC_THEME},   {"slate", &SLATE_THEME}, {"ink", &INK_THEME},
  };
  for (const Entry& e : entries) {
    if (lower == e.name) return e.theme;
  }
  std::string message = "unknown theme '";
  // Quotes the caller's spelling, not the lower-cased copy.
  message += *keyword;
  message += "'; expected tellavor, iris, eclipse, classic, slate or ink";
  return std::unexpected(std::move(message));
}

}  // namespace tellavor::chart
