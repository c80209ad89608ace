// Theme lookup by keyword, the distinguishing values of the six themes and every value
// of their tables.
#include "chart/themes.hpp"

#include <gtest/gtest.h>

#include <array>

namespace tellavor::chart {
namespace {

TEST(ThemeByName, MatchesAsciiCaseInsensitively) {
  struct Case {
    std::optional<std::string_view> keyword;
    const ChartTheme* want;
  };
  const Case cases[] = {
      {std::nullopt, &TELLAVOR_THEME}, {"tellavor", &TELLAVOR_THEME}, {"IRIS", &IRIS_THEME},
      {"Eclipse", &ECLIPSE_THEME},     {"cLaSsIc", &CLASSIC_THEME},   {"slate", &SLATE_THEME},
      {"INK", &INK_THEME},             {"Ink", &INK_THEME},           {"ink", &INK_THEME},
  };
  for (const Case& c : cases) {
    const auto got = theme_by_name(c.keyword);
    ASSERT_TRUE(got.has_value()) << c.keyword.value_or("<none>");
    EXPECT_EQ(*got, c.want) << c.keyword.value_or("<none>");
  }
}

TEST(ThemeByName, UnknownKeywordsQuoteTheTextAsGiven) {
  const std::string_view cases[] = {"", "sepia", "\xC3\x8Dnk" /* Ínk */, "in\xE2\x84\xAA" /* Kelvin sign */,
                                    " ink", "inks"};
  for (std::string_view keyword : cases) {
    const auto got = theme_by_name(keyword);
    ASSERT_FALSE(got.has_value()) << keyword;
    EXPECT_EQ(got.error(), "unknown theme '" + std::string(keyword) +
                               "'; expected tellavor, iris, eclipse, classic, slate or ink");
  }
}

TEST(Themes, DistinguishingValues) {
  const ChartTheme* all[] = {&TELLAVOR_THEME, &IRIS_THEME, &ECLIPSE_THEME, &CLASSIC_THEME, &SLATE_THEME, &INK_THEME};
  for (const ChartTheme* t : all) {
    EXPECT_EQ(t->background_fill.has_value(), t != &TELLAVOR_THEME);
    EXPECT_EQ(t->sign_fills.has_value(), t == &CLASSIC_THEME);
    EXPECT_EQ(t->mc_axis_dash.has_value(), t == &INK_THEME);
    EXPECT_FALSE(t->square_dash.has_value());
    EXPECT_EQ(t->trine_dash.has_value(), t == &CLASSIC_THEME || t == &SLATE_THEME || t == &INK_THEME);
    EXPECT_EQ(t->ring_width, 1.3);
    EXPECT_EQ(t->aspect_glyph_scale, 0.16);
  }
  EXPECT_EQ(TELLAVOR_THEME.font_family, "Montserrat, 'Open Sans', sans-serif");
  EXPECT_EQ(SLATE_THEME.font_family, "Arial, sans-serif");
  EXPECT_EQ(INK_THEME.mc_axis_dash, "12 4");
  EXPECT_EQ(CLASSIC_THEME.quincunx_dash, "2 3");
  EXPECT_EQ((*CLASSIC_THEME.sign_fills)[4], "#FFD6CF");
  EXPECT_EQ((*CLASSIC_THEME.sign_fills)[11], "#CFDFFF");
  EXPECT_EQ(ECLIPSE_THEME.wheel_colours[1], "#BFACFF");
  EXPECT_EQ(INK_THEME.tick_width, 0.9);
  EXPECT_EQ(INK_THEME.leader_width, 1.0);
  EXPECT_EQ(INK_THEME.aspect_width, 1.5);
  EXPECT_EQ(SLATE_THEME.cusp_width, 0.7);
  EXPECT_EQ(IRIS_THEME.asc_axis_stroke, "#B82442");
}

// Every text of the six themes, column by column in keyword order (tellavor, iris,
// eclipse, classic, slate, ink); "" stands for an absent optional text.
TEST(Themes, EveryTextValue) {
  constexpr std::string_view F1 = "Montserrat, 'Open Sans', sans-serif";
  constexpr std::string_view F2 = "Arial, sans-serif";
  const ChartTheme* all[] = {&TELLAVOR_THEME, &IRIS_THEME, &ECLIPSE_THEME, &CLASSIC_THEME, &SLATE_THEME, &INK_THEME};
  struct Row {
    std::string_view field;
    std::string_view (*get)(const ChartTheme&);
    std::array<std::string_view, 6> want;
  };
  const Row rows[] = {
      {"inner_fill", [](const ChartTheme& t) -> std::string_view { return t.inner_fill; },
       {"#FFF8E1", "#FFFCF6", "#24163C", "#EFF6FF", "#20252C", "#FFFFFF"}},
      {"band_fill", [](const ChartTheme& t) -> std::string_view { return t.band_fill; },
       {"#3B1F6B", "#EDE5FA", "#392057", "#FFD6CF", "#303944", "#FFFFFF"}},
      {"background_fill", [](const ChartTheme& t) -> std::string_view { return t.background_fill.value_or(""); },
       {"", "#FFFFFF", "#160E28", "#FFFFFF", "#181B20", "#FFFFFF"}},
      {"ring_stroke", [](const ChartTheme& t) -> std::string_view { return t.ring_stroke; },
       {"#D4870A", "#986111", "#E6AF4B", "#526981", "#9AAABB", "#000000"}},
      {"tick_stroke", [](const ChartTheme& t) -> std::string_view { return t.tick_stroke; },
       {"#2C2C2C", "#635477", "#C7B4E6", "#506781", "#A6B6C7", "#000000"}},
      {"leader_stroke", [](const ChartTheme& t) -> std::string_view { return t.leader_stroke; },
       {"#D4870A", "#986111", "#E6AF4B", "#516882", "#98ABBC", "#000000"}},
      {"sign_glyph_stroke", [](const ChartTheme& t) -> std::string_view { return t.sign_glyph_stroke; },
       {"#F0B429", "#492274", "#FFE19A", "#192D43", "#EBF5FF", "#000000"}},
      {"body_glyph_stroke", [](const ChartTheme& t) -> std::string_view { return t.body_glyph_stroke; },
       {"#3B1F6B", "#482071", "#FFCE64", "#18314E", "#F2F7FC", "#000000"}},
      {"font_family", [](const ChartTheme& t) -> std::string_view { return t.font_family; },
       {F1, F1, F1, F2, F2, F2}},
      {"degree_label_fill", [](const ChartTheme& t) -> std::string_view { return t.degree_label_fill; },
       {"#2C2C2C", "#32273F", "#FFF5DD", "#15283C", "#E1E8F0", "#000000"}},
      {"house_label_fill", [](const ChartTheme& t) -> std::string_view { return t.house_label_fill; },
       {"#2C2C2C", "#32273F", "#FFF5DD", "#15283C", "#E1E8F0", "#000000"}},
      {"cusp_stroke", [](const ChartTheme& t) -> std::string_view { return t.cusp_stroke; },
       {"#2C2C2C", "#635477", "#C7B4E6", "#506781", "#A6B6C7", "#000000"}},
      {"cusp_band_stroke", [](const ChartTheme& t) -> std::string_view { return t.cusp_band_stroke; },
       {"#2C2C2C", "#635477", "#C7B4E6", "#506781", "#A6B6C7", "#000000"}},
      {"asc_axis_stroke", [](const ChartTheme& t) -> std::string_view { return t.asc_axis_stroke; },
       {"#CE3038", "#B82442", "#FF8997", "#B42038", "#FF8992", "#000000"}},
      {"mc_axis_stroke", [](const ChartTheme& t) -> std::string_view { return t.mc_axis_stroke; },
       {"#206BC4", "#215AA5", "#87CAFF", "#005B98", "#77C7FF", "#000000"}},
      {"mc_axis_dash", [](const ChartTheme& t) -> std::string_view { return t.mc_axis_dash.value_or(""); },
       {"", "", "", "", "", "12 4"}},
      {"circle_stroke", [](const ChartTheme& t) -> std::string_view { return t.circle_stroke; },
       {"#D4870A", "#986111", "#E6AF4B", "#526981", "#9AAABB", "#000000"}},
      {"square_stroke", [](const ChartTheme& t) -> std::string_view { return t.square_stroke; },
       {"#D62828", "#BD293B", "#FF9292", "#B72E20", "#FFA175", "#000000"}},
      {"square_dash", [](const ChartTheme& t) -> std::string_view { return t.square_dash.value_or(""); },
       {"", "", "", "", "", ""}},
      {"trine_stroke", [](const ChartTheme& t) -> std::string_view { return t.trine_stroke; },
       {"#2E9E44", "#167243", "#83E5AC", "#006659", "#65D7EA", "#000000"}},
      {"trine_dash", [](const ChartTheme& t) -> std::string_view { return t.trine_dash.value_or(""); },
       {"", "", "", "7 3", "7 3", "7 3"}},
      {"quincunx_stroke", [](const ChartTheme& t) -> std::string_view { return t.quincunx_stroke; },
       {"#8E44AD", "#7836A5", "#CCA3FF", "#753894", "#D5ADFF", "#000000"}},
      {"quincunx_dash", [](const ChartTheme& t) -> std::string_view { return t.quincunx_dash.value_or(""); },
       {"", "", "", "2 3", "2 3", "2 3"}},
      {"gap_fill", [](const ChartTheme& t) -> std::string_view { return t.gap_fill; },
       {"#FFF8E1", "#FFFCF6", "#24163C", "#EFF6FF", "#20252C", "#FFFFFF"}},
      {"wheel_colours 1", [](const ChartTheme& t) -> std::string_view { return t.wheel_colours[0]; },
       {"#3B1F6B", "#482071", "#FFCE64", "#18488A", "#A1CFFF", "#000000"}},
      {"wheel_colours 2", [](const ChartTheme& t) -> std::string_view { return t.wheel_colours[1]; },
       {"#905300", "#905300", "#BFACFF", "#9D4008", "#FFBD74", "#000000"}},
      {"wheel_colours 3", [](const ChartTheme& t) -> std::string_view { return t.wheel_colours[2]; },
       {"#006766", "#006766", "#69DCD9", "#00675A", "#77E0B9", "#000000"}},
      {"wheel_colours 4", [](const ChartTheme& t) -> std::string_view { return t.wheel_colours[3]; },
       {"#96395A", "#96395A", "#FF9DB8", "#713F95", "#E4ABFF", "#000000"}},
  };
  for (const Row& row : rows) {
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(row.get(*all[i]), row.want[i]) << row.field << " of theme " << i;
  }
  const std::array<std::string_view, 4> quarter = {"#FFD6CF", "#CDECD7", "#FFF1B9", "#CFDFFF"};
  for (std::size_t s = 0; s < 12; ++s) EXPECT_EQ((*CLASSIC_THEME.sign_fills)[s], quarter[s % 4]) << s;
}

// Every number: the first five themes share one set, ink has its own.
TEST(Themes, EveryNumber) {
  struct Row {
    std::string_view field;
    double ChartTheme::*member;
    double shared;
    double ink;
  };
  const Row rows[] = {
      {"ring_width", &ChartTheme::ring_width, 1.3, 1.3},
      {"tick_width", &ChartTheme::tick_width, 0.65, 0.9},
      {"leader_width", &ChartTheme::leader_width, 0.85, 1},
      {"sign_glyph_scale", &ChartTheme::sign_glyph_scale, 0.3, 0.3},
      {"sign_glyph_width", &ChartTheme::sign_glyph_width, 1.8, 1.8},
      {"body_glyph_scale", &ChartTheme::body_glyph_scale, 0.25, 0.25},
      {"body_glyph_width", &ChartTheme::body_glyph_width, 1.8, 1.8},
      {"degree_label_size", &ChartTheme::degree_label_size, 9.5, 9.5},
      {"degree_label_length", &ChartTheme::degree_label_length, 25, 25},
      {"house_label_size", &ChartTheme::house_label_size, 13, 13},
      {"degree_superscript_size", &ChartTheme::degree_superscript_size, 9, 9},
      {"cusp_width", &ChartTheme::cusp_width, 0.7, 1},
      {"axis_width", &ChartTheme::axis_width, 2.8, 2.8},
      {"axis_dot_radius", &ChartTheme::axis_dot_radius, 5.6, 5.6},
      {"arrow_length", &ChartTheme::arrow_length, 15, 15},
      {"arrow_half_width", &ChartTheme::arrow_half_width, 7, 7},
      {"arrow_tip_offset", &ChartTheme::arrow_tip_offset, 5, 5},
      {"circle_width", &ChartTheme::circle_width, 0.8, 1},
      {"aspect_width", &ChartTheme::aspect_width, 1.2, 1.5},
      {"glyph_gap_radius", &ChartTheme::glyph_gap_radius, 10, 10},
      {"endpoint_dot_radius", &ChartTheme::endpoint_dot_radius, 2.5, 2.5},
      {"conjunction_dot_radius", &ChartTheme::conjunction_dot_radius, 3.5, 3.5},
      {"aspect_glyph_scale", &ChartTheme::aspect_glyph_scale, 0.16, 0.16},
      {"aspect_glyph_width", &ChartTheme::aspect_glyph_width, 1.6, 1.6},
  };
  for (const Row& row : rows) {
    for (const ChartTheme* t : {&TELLAVOR_THEME, &IRIS_THEME, &ECLIPSE_THEME, &CLASSIC_THEME, &SLATE_THEME}) {
      EXPECT_EQ(t->*row.member, row.shared) << row.field;
    }
    EXPECT_EQ(INK_THEME.*row.member, row.ink) << row.field;
  }
}

}  // namespace
}  // namespace tellavor::chart
