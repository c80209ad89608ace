// Golden SVG documents: each case renders a fixture chart and compares the
// bytes with chart/testdata/golden/<name>.svg. Set TELLAVOR_REGENERATE_GOLDEN=1
// (chart/testdata/regenerate-golden.sh) to rewrite them after a deliberate change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "chart/aspects.hpp"
#include "chart/layout/layout.hpp"
#include "chart/render.hpp"
#include "chart/testing/draw_fixtures.hpp"
#include "chart/themes.hpp"

namespace tellavor::chart {
namespace {

using testing::lon;

// `name` serves as the stem of the golden file and, with hyphens replaced, as the test's name.
// `make` is a function so that a chart is built when its test runs, not when the table is set up.
struct GoldenCase {
  const char* name;
  std::function<ChartSpec()> make;
};

// Cusps, ascendant and midheaven go together: leaving an angle behind would still give the wheel
// something to draw axes from. The view box then shrinks to the plain 600 square checked below.
ChartSpec natal_no_houses() {
  ChartSpec chart = testing::natal_chart();
  WheelSpec& w = chart.wheels[0];
  w.cusps.reset();
  w.asc.reset();
  w.mc.reset();
  chart.theme = "iris";
  return chart;
}

ChartSpec eclipse_escaped_title() {
  ChartSpec chart = testing::natal_chart();
  // The title holds the five characters that XML writes as entities, and ends in a form feed,
  // which XML 1.0 does not allow and the writer replaces with U+FFFD.
  chart.title = "Anna & Bob's <chart> \"1990\"\f";
  chart.wheels[0].reference = "AA";
  chart.wheels[0].node = "true";
  chart.theme = "eclipse";
  chart.canvas = "800";
  return chart;
}

// Axes without cusps, labels off, a manual layer with dashed kinds.
ChartSpec classic_axes_manual() {
  ChartSpec chart = testing::natal_chart();
  WheelSpec& w = chart.wheels[0];
  w.cusps.reset();
  w.asc = lon("195.5");
  // The angles are now declared values and no cusps are left, so the from-cusps flags must not
  // stay set.
  w.asc_from_cusps = false;
  w.mc = lon("108.9");
  w.mc_from_cusps = false;
  w.visibility[Visibility::Labels] = false;
  chart.theme = "classic";
  // The fixture's own layers are dropped so that the six lines below are the whole aspect input.
  // The new layer leaves its mode unset, which acts as Manual.
  chart.layers.clear();
  AspectLayer layer;
  layer.wheel_a = 0;
  layer.wheel_b = 0;
  // Sun 123.76 to Venus 150.9 (semi-sextile, 27.1), Moon 245.1 (trine, 121.3) and
  // Jupiter 300.05 (opposition, 176.3); Venus to Jupiter (quincunx, 149.2); Mars 18.33
  // to the node 14.8 (conjunction) and Uranus 28.6 to Mercury 110.42 (square, 81.8).
  auto line = [](ChartBody a, AspectKind k, ChartBody b, std::uint64_t seq) {
    // In AspectEntry the sequence comes before the kind, unlike in this lambda's parameters; both
    // wheels are 0.
    return AspectEntry{0, a, 0, b, seq, k};
  };
  // Six of the seven kinds appear, Sextile being left out. Together they reach the three stroke
  // styles of the writer and the conjunction, which is drawn as a dot without a line.
  layer.lines = {
      line(ChartBody::Sun, AspectKind::SemiSextile, ChartBody::Venus, 0),
      line(ChartBody::Sun, AspectKind::Trine, ChartBody::Moon, 1),
      line(ChartBody::Sun, AspectKind::Opposition, ChartBody::Jupiter, 2),
      line(ChartBody::Mars, AspectKind::Conjunction, ChartBody::NorthNode, 3),
      line(ChartBody::Uranus, AspectKind::Square, ChartBody::Mercury, 4),
      line(ChartBody::Venus, AspectKind::Quincunx, ChartBody::Jupiter, 5),
  };
  chart.layers.push_back(layer);
  return chart;
}

// Cusps with both axes hidden and labels off.
ChartSpec slate_cusps_only() {
  ChartSpec chart = testing::natal_chart();
  // These switches are set on the chart's visibility row, whereas classic_axes_manual sets its
  // switch on the wheel's row, so the two cases cover both levels.
  chart.visibility[Visibility::Angles] = false;
  chart.visibility[Visibility::Labels] = false;
  chart.theme = "slate";
  return chart;
}

// Oriented on an ascendant of 123.5 degrees, declared apart from cusp 1.
ChartSpec ink_oriented() {
  ChartSpec chart = testing::natal_chart();
  WheelSpec& w = chart.wheels[0];
  w.asc = lon("123.5");
  w.asc_from_cusps = false;
  w.cusps.reset();
  // Six texts describe twelve cusps, since 7 to 12 are the opposite points of 1 to 6: cusp 7 lies
  // at 123.5 + 180 = 303.5.
  testing::set_cusps(w, {"123.5", "150.2", "178.9", "210.4", "242.7", "273.1"});
  chart.orientation = ChartOrientation::asc(0);
  chart.theme = "ink";
  return chart;
}

ChartSpec two_wheels() {
  ChartSpec chart = testing::multi_wheel_chart(2);
  chart.title = "Natal & transit";
  // Only a detail of the second wheel is set here; in a chart of several wheels the writer puts it
  // in the description under "Ring 2: ".
  chart.wheels[1].reference = "ephemeris";
  return chart;
}

ChartSpec four_wheels() {
  ChartSpec chart = testing::multi_wheel_chart(4);
  chart.theme = "classic";
  chart.wheels[2].accent = "#12ab34";
  // U+0001 may not appear in an XML document, so wherever this label is printed it has to pass
  // through write_xml_escaped.
  chart.wheels[3].label = "Solar return \x01";
  return chart;
}

// One wheel with cusps (so the glyph gaps are a mask): the Sun-Moon conjunction
// dot at 25.25 lies within 13.5 of the glyph of the later Mercury-Venus
// semi-sextile (10 to 40), so it is deferred until after the glyphs.
ChartSpec deferred_dot_masked() {
  using B = ChartBody;
  ChartSpec chart;
  // The line from 10 to 40 has its middle at 25, only a quarter of a degree from the Sun-Moon
  // middle at 25.25. Moving one of these four longitudes can separate dot and glyph and make the
  // case pointless.
  WheelSpec w = testing::make_wheel("A", {{B::Sun, "25"},
                                          {B::Moon, "25.5"},
                                          {B::Mercury, "10"},
                                          {B::Venus, "40"},
                                          {B::Lilith, "200.125"}});
  testing::set_cusps(w, {"100", "130", "160", "190", "220", "250"});
  chart.wheels.push_back(std::move(w));
  chart.layers.push_back(testing::auto_layer(0, 0));
  return chart;
}

// A new row needs its golden file written before the comparison can pass. Names must stay distinct
// even after hyphens become underscores, since test names are made from them.
const GoldenCase CASES[] = {
    {"deferred-dot-masked", deferred_dot_masked},
    {"natal-tellavor", testing::natal_chart},
    {"natal-iris-no-houses", natal_no_houses},
    {"natal-eclipse-escaped-title", eclipse_escaped_title},
    {"classic-axes-manual-lines", classic_axes_manual},
    {"slate-cusps-only", slate_cusps_only},
    {"ink-oriented-asc", ink_oriented},
    {"two-wheels-tellavor", two_wheels},
    {"four-wheels-classic", four_wheels},
};

std::string golden_path(const char* name) {
  return std::string(TELLAVOR_SOURCE_DIR) + "/chart/testdata/golden/" + name + ".svg";
}

// Binary mode keeps the bytes as stored, without newline translation. A file that cannot be opened
// yields an empty string, which MatchesFile reports as missing.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first line where two texts differ, for a readable failure.
std::string first_difference(const std::string& want, const std::string& got) {
  std::istringstream a(want);
  std::istringstream b(got);
  std::string la;
  std::string lb;
  for (int line = 1;; ++line) {
    const bool ha = static_cast<bool>(std::getline(a, la));
    const bool hb = static_cast<bool>(std::getline(b, lb));
    if (!ha && !hb) return "no line differs";
    if (!ha || !hb || la != lb) {
      return "line " + std::to_string(line) + "\n want: " + (ha ? la : "<end>") +
             "\n  got: " + (hb ? lb : "<end>");
    }
  }
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, MatchesFile) {
  const GoldenCase& c = GetParam();
  const auto svg = render_chart(c.make());
  ASSERT_TRUE(svg.has_value()) << "render error: " << svg.error().message;
  const std::string path = golden_path(c.name);
  // The variable's presence counts, not its value, so even an empty setting rewrites the files.
  // The skip ends the test before the comparison, which would otherwise match the document with
  // itself.
  if (std::getenv("TELLAVOR_REGENERATE_GOLDEN") != nullptr) {
    // The temporary stream is destroyed at the end of this statement, so the file is closed before
    // the test is skipped.
    std::ofstream(path, std::ios::binary) << *svg;
    GTEST_SKIP() << "rewrote " << path;
  }
  const std::string want = read_file(path);
  ASSERT_FALSE(want.empty()) << "missing " << path;
  // Comparing inside EXPECT_TRUE keeps a failure short: the first differing line is printed
  // instead of two whole documents.
  EXPECT_TRUE(want == *svg) << c.name << ": " << first_difference(want, *svg);
}

INSTANTIATE_TEST_SUITE_P(Charts, Golden, ::testing::ValuesIn(CASES),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           // GoogleTest accepts letters, digits and underscores in parameter
                           // names, so "two-wheels-tellavor" becomes "two_wheels_tellavor".
                           for (char& ch : n) {
                             if (ch == '-') ch = '_';
                           }
                           return n;
                         });

// Every golden file is well-formed XML and renders; skipped where the tools
// are not installed.
TEST(GoldenTools, WellFormedAndRenderable) {
  if (std::system("command -v xmllint >/dev/null 2>&1 && command -v rsvg-convert >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xmllint or rsvg-convert not installed";
  }
  // The tools read the files on disk, not fresh renderings; agreement between the two is the task
  // of MatchesFile.
  for (const GoldenCase& c : CASES) {
    const std::string path = golden_path(c.name);
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0) << path;
    EXPECT_EQ(std::system(("rsvg-convert '" + path + "' >/dev/null").c_str()), 0) << path;
  }
}

// The layout of a fixture as the render entry hands it on.
ChartLayout layout_of(const ChartSpec& spec, RenderChart& work) {
  // RenderChart adds no fields, so assigning the base part replaces the whole chart, and a test
  // can reuse one `work` for several layouts. The caller owns `work` so that it outlives the
  // returned layout. The tests finish reading a layout before they pass the same `work` again.
  static_cast<ChartSpec&>(work) = spec;
  if (work.orientation.kind == ChartOrientation::Kind::Asc) {
    WheelSpec& w = work.wheels[work.orientation.wheel];
    if (!w.asc && w.cusps) w.asc = (*w.cusps)[0];
  }
  work.aspects = compute_aspects(work);
  // The theme result is dereferenced without a test, so a fixture used here must name a known
  // theme or none.
  const ChartTheme& theme = **theme_by_name(work.theme ? std::optional<std::string_view>(*work.theme)
                                                       : std::nullopt);
  return layout_chart(work, theme);
}

void expect_view_box(const ChartLayout& l, double x, double y, double size) {
  // Doubles are compared exactly, as the expected sizes are whole numbers. Width and height must
  // equal the view box, so that one unit is one pixel unless a canvas is given.
  EXPECT_EQ(l.view_box[0], x);
  EXPECT_EQ(l.view_box[1], y);
  EXPECT_EQ(l.view_box[2], size);
  EXPECT_EQ(l.view_box[3], size);
  EXPECT_EQ(l.width, size);
  EXPECT_EQ(l.height, size);
}

TEST(GoldenNumbers, OneWheelViewBoxes) {
  RenderChart w;
  // The box stays centred on 300: -84 on the left and 768 wide ends at 684, which is 84 beyond
  // 600.
  expect_view_box(layout_of(testing::natal_chart(), w), -84, -84, 768);
  expect_view_box(layout_of(natal_no_houses(), w), 0, 0, 600);
  expect_view_box(layout_of(classic_axes_manual(), w), -37, -37, 674);
  expect_view_box(layout_of(slate_cusps_only(), w), -20, -20, 640);
  const ChartLayout l = layout_of(testing::natal_chart(), w);
  EXPECT_EQ(l.band_inner, 254);
  EXPECT_EQ(l.band_outer, 292);
  EXPECT_EQ(l.aspect_radius, 180);
  EXPECT_EQ(l.wheels[0].ring_radius, 254);
  EXPECT_EQ(l.mask_size, 600);
  ASSERT_TRUE(l.aspect_lines.has_value());
  EXPECT_TRUE(l.endpoint_markers.empty());
  EXPECT_TRUE(l.line_tags.empty());
  EXPECT_FALSE(l.wheels[0].badge.has_value());
}

TEST(GoldenNumbers, NatalLabelsSkipCuspsOnTheAxes) {
  RenderChart w;
  const ChartLayout l = layout_of(testing::natal_chart(), w);
  std::string texts;
  for (const HouseLabel& h : l.wheels[0].house_labels) texts += std::string(h.text) + " ";
  // The four axis labels come first, then eight cusps. I, IV, VII and X are absent because they
  // coincide with the axes.
  EXPECT_EQ(texts, "Asc Dsc MC IC II III V VI VIII IX XI XII ");
  // Asc at 195.5 = 15 Libra; MC = cusp 10 = 108.9 = 18 Cancer.
  EXPECT_EQ(l.wheels[0].house_labels[0].degree_in_sign, 15);
  // The degree is cut off, not rounded: 108.9 - 90 = 18.9 gives 18.
  EXPECT_EQ(l.wheels[0].house_labels[2].degree_in_sign, 18);
}

TEST(GoldenNumbers, EscapedTitleAndCanvas) {
  const auto svg = render_chart(eclipse_escaped_title());
  ASSERT_TRUE(svg.has_value());
  EXPECT_NE(svg->find("<title>Anna &amp; Bob&apos;s &lt;chart&gt; &quot;1990&quot;\xEF\xBF\xBD</title>"),
            std::string::npos);
  // The canvas replaces width and height, while the view box keeps its own units, so the drawing
  // is scaled.
  EXPECT_NE(svg->find("viewBox=\"-84 -84 768 768\" width=\"800\" height=\"800\">"), std::string::npos);
  EXPECT_NE(svg->find("<desc>ref AA, house-system placidus, node true, lilith mean</desc>"),
            std::string::npos);
}

TEST(GoldenNumbers, OrientationOnAscendant) {
  RenderChart w;
  const ChartLayout l = layout_of(ink_oriented(), w);
  // The ascendant (123.5) is at the left; 0 Aries at screen angle 236.5.
  const CuspLine& asc = (*l.wheels[0].cusp_lines)[0];
  EXPECT_EQ(asc.axis, CuspAxis::Ascendant);
  EXPECT_EQ(asc.end, CuspEnd::Arrowhead);
  EXPECT_EQ(asc.to.x, 300 - 324);
  EXPECT_EQ(asc.to.y, 300);
  EXPECT_LT(asc.tip.x, asc.to.x);
  // The angle is 360 - 123.5 = 236.5, and 254 is the inner radius of the band.
  const Point aries = polar_point(254.0, 236.5);
  EXPECT_EQ(l.sectors[0].inner_start.x, aries.x);
  EXPECT_EQ(l.sectors[0].inner_start.y, aries.y);
}

TEST(GoldenNumbers, TwoWheelRadiiAndBounds) {
  RenderChart w;
  const ChartLayout l = layout_of(two_wheels(), w);
  // The radii build on each other: 160 + 2 * 18 = 196, then 156 per wheel gives 352 and 508; the
  // band starts 14 further out and is 38 wide.
  EXPECT_EQ(l.aspect_radius, 160);
  EXPECT_EQ(l.wheels[1].ring_radius, 352);  // inner wheel: b = 196
  EXPECT_EQ(l.wheels[0].ring_radius, 508);  // outer wheel: b = 352
  EXPECT_EQ(l.band_inner, 522);
  EXPECT_EQ(l.band_outer, 560);
  expect_view_box(l, -294, -268, 1188);
  EXPECT_EQ(l.legend_origin.x, -248);
  EXPECT_EQ(l.legend_origin.y, 880);
  ASSERT_TRUE(l.wheels[0].badge.has_value());
  ASSERT_TRUE(l.wheels[1].badge.has_value());
  EXPECT_FALSE(l.endpoint_markers.empty());
  // Without aspects the inner wheel starts at 160.
  ChartSpec plain = two_wheels();
  plain.layers.clear();
  const ChartLayout p = layout_of(plain, w);
  // With no aspects the two steps of 18 fall away, leaving 160 + 156 = 316.
  EXPECT_EQ(p.wheels[1].ring_radius, 316);
  EXPECT_FALSE(p.aspect_lines.has_value());
}

TEST(GoldenNumbers, FourWheelsNest) {
  RenderChart w;
  const ChartLayout l = layout_of(four_wheels(), w);
  // Innermost b = 160 + 18 * 4 = 232; the third wheel has no lines (b + 80).
  EXPECT_EQ(l.wheels[3].ring_radius, 232 + 156);
  EXPECT_EQ(l.wheels[2].ring_radius, 388 + 80);
  EXPECT_EQ(l.wheels[1].ring_radius, 468 + 156);
  EXPECT_EQ(l.wheels[0].ring_radius, 624 + 156);
  EXPECT_EQ(l.wheels[2].colour, "#12ab34");
  EXPECT_EQ(l.wheels[0].colour, "#18488A");
}

TEST(GoldenNumbers, DeferredDotAfterTheGlyphsOutsideTheMask) {
  const auto svg = render_chart(deferred_dot_masked());
  ASSERT_TRUE(svg.has_value());
  const std::size_t mask_end = svg->find("</mask>");
  // Sign and body glyphs are also written as "<path transform", so the search starts behind the
  // mask, where the aspect glyphs come first.
  const std::size_t glyph = svg->find("<path transform", mask_end);
  ASSERT_NE(glyph, std::string::npos);
  // The conjunction dot (radius 3.5) comes after the glyph, before the group ends.
  const std::size_t dot = svg->find("r=\"3.5\" fill=\"#2E9E44\"/>", glyph);
  ASSERT_NE(dot, std::string::npos);
  EXPECT_LT(dot, svg->find("</g>", glyph));
  // A search from the start of the document must land on the same dot, which proves that it was
  // not also drawn inside the masked group.
  EXPECT_EQ(svg->find("r=\"3.5\""), dot);  // and nowhere earlier
}

}  // namespace
}  // namespace tellavor::chart
