// Theme lookup by keyword and the distinguishing values of the six themes.
#include "chart/themes.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tellavor::chart
