// Theme lookup by keyword, and what every theme must hold whatever its values:
// colours in the writer's "#RRGGBB" form, text and marks that stand out from the
// fill they are drawn on, glyph gaps painted in the inner fill, SVG dash arrays
// and usable sizes. The themes' exact values are pinned by the golden drawings.
#include "chart/themes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace tellavor::chart {
namespace {

// Tests keyword lookup, then properties each theme must have whatever its exact colours. The
// property tests loop over ALL_THEMES and use KEYWORDS at the same index to name the theme in a
// failure, so the two arrays must keep the same order. They read the records through hand-written
// field lists, so a new field of ChartTheme is checked only once it is added there. The contrast
// test cuts colours up by position and so relies on the hex form that another test checks.
const std::array<const ChartTheme*, 6> ALL_THEMES = {&TELLAVOR_THEME, &IRIS_THEME,  &ECLIPSE_THEME,
                                                     &CLASSIC_THEME,  &SLATE_THEME, &INK_THEME};
const std::array<std::string_view, 6> KEYWORDS = {"tellavor", "iris", "eclipse",
                                                  "classic",  "slate", "ink"};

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
    // ASSERT leaves the test here, since reading *got without a value is undefined.
    ASSERT_TRUE(got.has_value()) << c.keyword.value_or("<none>");
    // Compares addresses, so an equal copy of a theme would fail: the lookup must return the
    // shared record.
    EXPECT_EQ(*got, c.want) << c.keyword.value_or("<none>");
  }
}

TEST(ThemeByName, UnknownKeywordsQuoteTheTextAsGiven) {
  // The empty text differs from an absent keyword and is an error. The Kelvin sign lower-cases to
  // k under Unicode rules, so it would match ink if the lookup went beyond ASCII. The leading
  // space and the longer word show that the whole text must match.
  const std::string_view cases[] = {"", "sepia", "\xC3\x8Dnk" /* Ínk */, "in\xE2\x84\xAA" /* Kelvin sign */,
                                    " ink", "inks"};
  for (std::string_view keyword : cases) {
    const auto got = theme_by_name(keyword);
    ASSERT_FALSE(got.has_value()) << keyword;
    EXPECT_EQ(got.error(), "unknown theme '" + std::string(keyword) +
                               "'; expected tellavor, iris, eclipse, classic, slate or ink");
  }
}

// A colour field of the theme record.
struct Colour {
  std::string_view field;
  std::string_view value;
};

// Lists colour fields only, leaving out the font and dash texts. Optional colours are added when
// present, so Tellavor gives 18 + 4 = 22 entries and Classic 18 + 1 + 4 + 12 = 35.
std::vector<Colour> colours_of(const ChartTheme& t) {
  std::vector<Colour> out = {
      {"inner_fill", t.inner_fill},
      {"band_fill", t.band_fill},
      {"ring_stroke", t.ring_stroke},
      {"tick_stroke", t.tick_stroke},
      {"leader_stroke", t.leader_stroke},
      {"sign_glyph_stroke", t.sign_glyph_stroke},
      {"body_glyph_stroke", t.body_glyph_stroke},
      {"degree_label_fill", t.degree_label_fill},
      {"house_label_fill", t.house_label_fill},
      {"cusp_stroke", t.cusp_stroke},
      {"cusp_band_stroke", t.cusp_band_stroke},
      {"asc_axis_stroke", t.asc_axis_stroke},
      {"mc_axis_stroke", t.mc_axis_stroke},
      {"circle_stroke", t.circle_stroke},
      {"square_stroke", t.square_stroke},
      {"trine_stroke", t.trine_stroke},
      {"quincunx_stroke", t.quincunx_stroke},
      {"gap_fill", t.gap_fill},
  };
  if (t.background_fill) out.push_back({"background_fill", *t.background_fill});
  for (std::string_view c : t.wheel_colours) out.push_back({"wheel_colours", c});
  if (t.sign_fills) {
    for (std::string_view c : *t.sign_fills) out.push_back({"sign_fills", c});
  }
  return out;
}

bool is_upper_hex_rgb(std::string_view text) {
  // The size test comes first, so text[0] is read only when it exists; short forms like #FFF fail
  // here.
  return text.size() == 7 && text[0] == '#' &&
         std::all_of(text.begin() + 1, text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

TEST(Themes, EveryColourIsUpperCaseHexRgb) {
  for (std::size_t i = 0; i < ALL_THEMES.size(); ++i) {
    for (const Colour& c : colours_of(*ALL_THEMES[i])) {
      EXPECT_TRUE(is_upper_hex_rgb(c.value)) << KEYWORDS[i] << " " << c.field << " = " << c.value;
    }
  }
}

// WCAG 2 relative luminance and contrast ratio of two "#RRGGBB" colours.
double luminance(std::string_view colour) {
  double channel[3];
  for (int k = 0; k < 3; ++k) {
    // For k = 1 the offset is 3, the green pair. The text must have the #RRGGBB form: with #FFF,
    // substr would throw at k = 2, where offset 5 lies past the end.
    const double v = std::stoi(std::string(colour.substr(1 + 2 * k, 2)), nullptr, 16) / 255.0;
    // Undoes the sRGB curve: bytes up to 10 (10 / 255 = 0.039) take the linear part, 11 and above
    // the power.
    channel[k] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  }
  return 0.2126 * channel[0] + 0.7152 * channel[1] + 0.0722 * channel[2];
}

// The order of the arguments does not matter, as the lighter colour is always the numerator. White
// against black gives 1.05 / 0.05 = 21, equal colours give 1.
double contrast(std::string_view a, std::string_view b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Text reaches 4.5:1 against the fill under it, lines and marks 3:1.
TEST(Themes, TextAndMarksStandOutFromTheirFill) {
  constexpr double TEXT = 4.5;
  constexpr double MARK = 3.0;
  struct Pair {
    std::string_view what;
    std::string_view ink;
    std::string_view ground;
    double least;
  };
  for (std::size_t i = 0; i < ALL_THEMES.size(); ++i) {
    const ChartTheme& t = *ALL_THEMES[i];
    std::vector<Pair> pairs = {
        {"degree labels on the inner fill", t.degree_label_fill, t.inner_fill, TEXT},
        {"body glyphs on the inner fill", t.body_glyph_stroke, t.inner_fill, TEXT},
        {"sign glyphs on the band", t.sign_glyph_stroke, t.band_fill, TEXT},
        {"ascendant axis on the inner fill", t.asc_axis_stroke, t.inner_fill, MARK},
        {"midheaven axis on the inner fill", t.mc_axis_stroke, t.inner_fill, MARK},
        {"squares on the inner fill", t.square_stroke, t.inner_fill, MARK},
        {"trines on the inner fill", t.trine_stroke, t.inner_fill, MARK},
        {"quincunxes on the inner fill", t.quincunx_stroke, t.inner_fill, MARK},
    };
    // Without a background fill there is no ground to compare house labels and wheel colours with,
    // so a theme like Tellavor skips these five pairs.
    if (t.background_fill) {
      pairs.push_back({"house labels on the background", t.house_label_fill, *t.background_fill, TEXT});
      for (std::string_view wheel : t.wheel_colours) {
        pairs.push_back({"wheel colours on the background", wheel, *t.background_fill, MARK});
      }
    }
    // Sign fills add twelve pairs to the band pair above, so the sign glyph must stand out on
    // both.
    if (t.sign_fills) {
      for (std::string_view fill : *t.sign_fills) {
        pairs.push_back({"sign glyphs on a sign fill", t.sign_glyph_stroke, fill, TEXT});
      }
    }
    for (const Pair& p : pairs) {
      EXPECT_GE(contrast(p.ink, p.ground), p.least)
          << KEYWORDS[i] << ": " << p.what << " (" << p.ink << " on " << p.ground << ")";
    }
  }
}

// The discs under aspect glyphs hide the lines only when painted in the inner fill.
TEST(Themes, GlyphGapsPaintTheInnerFill) {
  for (std::size_t i = 0; i < ALL_THEMES.size(); ++i) {
    EXPECT_EQ(ALL_THEMES[i]->gap_fill, ALL_THEMES[i]->inner_fill) << KEYWORDS[i];
  }
}

// An SVG dash array: positive numbers separated by single spaces.
bool is_dash_array(std::string_view text) {
  if (text.empty()) return false;
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  while (true) {
    double value = 0.0;
    // from_chars skips no leading space, so a double space fails on the second pass and a trailing
    // space fails on an empty range. For "12 4" it reads 12, steps over the space, reads 4 and
    // stops at the end.
    const auto [next, ec] = std::from_chars(at, end, value);
    // Written as a negation so that NaN, which from_chars can parse, is refused as well.
    if (ec != std::errc{} || !(value > 0.0)) return false;
    // Must come before the next check, which reads *next and so needs a character there.
    if (next == end) return true;
    if (*next != ' ') return false;
    at = next + 1;
  }
}

TEST(Themes, DashesAreSvgDashArraysAndSizesArePositive) {
  for (std::size_t i = 0; i < ALL_THEMES.size(); ++i) {
    const ChartTheme& t = *ALL_THEMES[i];
    for (const auto& dash : {t.mc_axis_dash, t.square_dash, t.trine_dash, t.quincunx_dash}) {
      if (dash) {
        EXPECT_TRUE(is_dash_array(*dash)) << KEYWORDS[i] << " '" << *dash << "'";
      }
    }
    EXPECT_FALSE(t.font_family.empty()) << KEYWORDS[i];
    const double sizes[] = {
        t.ring_width,          t.tick_width,          t.leader_width,       t.sign_glyph_scale,
        t.sign_glyph_width,    t.body_glyph_scale,    t.body_glyph_width,   t.degree_label_size,
        t.degree_label_length, t.house_label_size,    t.degree_superscript_size, t.cusp_width,
        t.axis_width,          t.axis_dot_radius,     t.arrow_length,       t.arrow_half_width,
        t.arrow_tip_offset,    t.circle_width,        t.aspect_width,       t.glyph_gap_radius,
        t.endpoint_dot_radius, t.conjunction_dot_radius, t.aspect_glyph_scale, t.aspect_glyph_width,
    };
    // The finite check is needed because infinity would pass size > 0.
    for (double size : sizes) EXPECT_TRUE(std::isfinite(size) && size > 0.0) << KEYWORDS[i];
    // The arrowhead's base lies inside the axis line, behind its tip.
    EXPECT_GT(t.arrow_length, t.arrow_tip_offset) << KEYWORDS[i];
  }
}

}  // namespace
}  // namespace tellavor::chart
