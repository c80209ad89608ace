// The render entry's checks and messages, and what the SVG writer prints for
// the cases that the golden files do not single out.
#include "chart/render.hpp"

#include <gtest/gtest.h>

#include <string>

#include "chart/geometry.hpp"
#include "chart/testing/draw_fixtures.hpp"
#include "chart/themes.hpp"

namespace tellavor::chart {
namespace {

using testing::lon;

// Each test gets its own fresh one-wheel chart and changes it. The Sun and Moon here are 245.1 -
// 123.7583 = 121.3417 degrees apart, which the aspect test below relies on; the wheel is given no
// cusps, which the orientation test relies on.
ChartSpec small_chart() {
  using B = ChartBody;
  ChartSpec chart;
  chart.wheels.push_back(testing::make_wheel("A", {{B::Sun, "123.7583"}, {B::Moon, "245.1"}}));
  return chart;
}

// Returns a marker string on success, so an unexpected success fails the comparison with readable
// text and r.error() is never reached without an error.
std::string error_of(const ChartSpec& chart) {
  const auto r = render_chart(chart);
  return r ? std::string("<no error>") : r.error().message;
}

// Both charts carry two faults, a bad wheel count and an unknown theme, so the message that comes
// back shows which check runs first.
TEST(RenderChart, WheelCountIsCheckedBeforeTheTheme) {
  ChartSpec none;
  none.theme = "sepia";
  EXPECT_EQ(error_of(none), "expected one to four wheels");
  ChartSpec five = small_chart();
  // One wheel plus four copies makes five, the first count above the limit.
  for (int i = 0; i < 4; ++i) five.wheels.push_back(five.wheels[0]);
  five.theme = "sepia";
  EXPECT_EQ(error_of(five), "expected one to four wheels");
}

TEST(RenderChart, Themes) {
  ChartSpec chart = small_chart();
  chart.theme = "sepia";
  EXPECT_EQ(error_of(chart),
            "unknown theme 'sepia'; expected tellavor, iris, eclipse, classic, slate or ink");
  // The capital letter matters: the name is accepted although the message above lists it in lower
  // case.
  chart.theme = "Classic";
  const auto svg = render_chart(chart);
  ASSERT_TRUE(svg.has_value());
  EXPECT_NE(svg->find("<path fill=\"#FFD6CF\" d=\"M 300 300 L "), std::string::npos);
}

TEST(RenderChart, Orientation) {
  ChartSpec chart = small_chart();
  // Wheel indexes start at 0, so 1 points past the only wheel.
  chart.orientation = ChartOrientation::asc(1);
  EXPECT_EQ(error_of(chart), "unknown orientation wheel");
  chart.orientation = ChartOrientation::asc(0);
  // The wheel exists now but has neither ascendant nor first cusp. Renaming it from A shows that
  // the message quotes the wheel's own name.
  chart.wheels[0].name = "NATAL";
  EXPECT_EQ(error_of(chart), "orient asc requires ASC or H1 in chart 'NATAL'");

  // Cusps but no ascendant: cusp 1 goes to the left, and the caller's chart
  // keeps its missing ascendant.
  testing::set_cusps(chart.wheels[0], {"100", "130", "160", "190", "220", "250"});
  // With the ascendant cleared, cusp 1 at 100 degrees is the only thing left to orient by.
  chart.wheels[0].asc.reset();
  const auto svg = render_chart(chart);
  ASSERT_TRUE(svg.has_value()) << svg.error().message;
  EXPECT_FALSE(chart.wheels[0].asc.has_value());
  // Aries 0 sits at screen angle -100 = 260: its band line starts at polar(292, 260).
  const Point aries = polar_point(292.0, 260.0);
  std::string want = "<line x1=\"";
  // The expected text goes through the writer's own number formatter, so it is rounded to
  // hundredths in the same way as the output.
  fmt_svg_number(want, aries.x);
  want += "\" y1=\"";
  fmt_svg_number(want, aries.y);
  EXPECT_NE(svg->find(want), std::string::npos) << want;
  // The cusp-1 ascendant is an axis: its arrowhead points left of the centre.
  EXPECT_NE(svg->find("<line x1=\"300\" y1=\"300\" x2=\"-24\" y2=\"300\"/>"), std::string::npos);
}

TEST(RenderChart, Canvas) {
  ChartSpec chart = small_chart();
  // The canvas text is written as given: 0600 passes and must appear as 0600, not 600.
  for (const char* ok : {"600", "0600", "800"}) {
    chart.canvas = ok;
    const auto svg = render_chart(chart);
    ASSERT_TRUE(svg.has_value()) << ok;
    EXPECT_NE(svg->find(std::string(" width=\"") + ok + "\" height=\"" + ok + "\">"),
              std::string::npos);
  }
  // Only plain digits with a nonzero value pass. 000 fails on its value, 6e2 on the exponent, and
  // the last one on its leading space.
  for (const char* bad : {"0", "000", "6e2", "", "-600", " 600"}) {
    chart.canvas = bad;
    EXPECT_EQ(error_of(chart), "canvas must be a positive integer") << bad;
  }
}

TEST(RenderChart, LayerWheelsOrbsAndLayersInOrder) {
  ChartSpec chart = small_chart();
  chart.layers.push_back(testing::auto_layer(0, 1));
  EXPECT_EQ(error_of(chart), "unknown aspect layer wheel");

  chart.layers = {testing::auto_layer(0, 0)};
  chart.layers[0].options.orbs[AspectKind::Trine] = "15";
  EXPECT_TRUE(render_chart(chart).has_value());
  // The limit itself, 15, passed just above; this value is past it.
  chart.layers[0].options.orbs[AspectKind::Trine] = "15.5";
  EXPECT_EQ(error_of(chart), "orb must be between 0 and 15 degrees inclusive");
  // Clearing the per-aspect orb leaves the default orb as the only possible cause of the next
  // error.
  chart.layers[0].options.orbs.clear();
  chart.options.default_orb = "16";
  EXPECT_EQ(error_of(chart), "orb must be between 0 and 15 degrees inclusive");

  // Orbs are checked before the layers are validated.
  chart.layers.push_back(testing::auto_layer(0, 0));
  EXPECT_EQ(error_of(chart), "orb must be between 0 and 15 degrees inclusive");
  // Once the bad default is gone, the repeated layer from wheel 0 to itself is the only fault
  // left, so it is reported at last.
  chart.options.default_orb.reset();
  EXPECT_EQ(error_of(chart), "duplicate aspect layer");
}

TEST(RenderChart, StaleAspectsAreRecomputed) {
  ChartSpec fresh = small_chart();  // Sun 123.76, Moon 245.1: a trine
  fresh.layers.push_back(testing::auto_layer(0, 0));
  ChartSpec stale = fresh;
  // Both entries are wrong on purpose: 121.34 degrees is 1.34 from a trine but 31.34 from a
  // square.
  stale.aspects = {AspectEntry{0, ChartBody::Sun, 0, ChartBody::Moon, 0, AspectKind::Square},
                   AspectEntry{0, ChartBody::Moon, 0, ChartBody::Sun, 1, AspectKind::Sextile}};
  const auto a = render_chart(fresh);
  const auto b = render_chart(stale);
  ASSERT_TRUE(a.has_value());
  ASSERT_TRUE(b.has_value());
  // Equal output alone could also mean that both are wrong, so the next two checks look for the
  // trine's triangle and the absence of the square's outline.
  EXPECT_EQ(*a, *b);
  EXPECT_NE(a->find("d=\"M 50 16 L 88 82 L 12 82 Z\""), std::string::npos);
  EXPECT_EQ(a->find("d=\"M 18 18 L 82 18 L 82 82 L 18 82 Z\""), std::string::npos);
}

TEST(RenderSvg, ChecksBeforeWriting) {
  RenderChart chart;
  // Assigns only the ChartSpec base of the RenderChart. Calling render_svg directly then exercises
  // its own checks without going through render_chart.
  static_cast<ChartSpec&>(chart) = small_chart();
  chart.wheels[0].placements.push_back(chart.wheels[0].placements[1]);
  const ChartTheme& theme = **theme_by_name(std::nullopt);
  auto r = render_svg(chart, theme);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "duplicate placement for 'LUN'");
  // Removes the duplicate Moon so that the accent is the only fault in the next call.
  chart.wheels[0].placements.pop_back();
  // The length is right, but G is not a hex digit.
  chart.wheels[0].accent = "#12345G";
  r = render_svg(chart, theme);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "invalid ring accent");
  chart.wheels[0].accent = "#12ab34";
  r = render_svg(chart, theme);
  ASSERT_TRUE(r.has_value());
  EXPECT_NE(r->find("<g stroke=\"#12ab34\" stroke-width=\"0.85\">"), std::string::npos);
}

TEST(RenderSvg, DescriptionAndIds) {
  ChartSpec one = small_chart();
  one.wheels[0].reference = "AA";
  one.wheels[0].node = "true";
  auto svg = render_chart(one);
  ASSERT_TRUE(svg.has_value());
  EXPECT_NE(svg->find("<desc>ref AA, node true</desc>\n"), std::string::npos);
  EXPECT_NE(svg->find("<g id=\"planets\" "), std::string::npos);

  // This chart grows to three wheels. With several, the description gains ring prefixes and the
  // ids gain numbers, unlike the single wheel above.
  ChartSpec two = one;
  two.wheels.push_back(one.wheels[0]);
  two.wheels[1].name = "B";
  WheelSpec plain = one.wheels[0];
  // Without reference and node the third wheel gets no entry in the description, yet it still
  // takes the ids ring-3 and planets-3.
  plain.reference.reset();
  plain.node.reset();
  two.wheels.push_back(plain);
  two.layers.push_back(testing::auto_layer(0, 1));
  svg = render_chart(two);
  ASSERT_TRUE(svg.has_value());
  EXPECT_NE(svg->find("<desc>Ring 1: ref AA, node true; Ring 2: ref AA, node true</desc>\n"),
            std::string::npos);
  for (const char* id : {"ring-1", "planets-1", "ring-2", "planets-2", "ring-3", "planets-3"}) {
    EXPECT_NE(svg->find(std::string("id=\"") + id + "\""), std::string::npos) << id;
  }
  EXPECT_EQ(svg->find("mask"), std::string::npos);
}

TEST(RenderSvg, DegreeLabelsFromWholeArcMinutes) {
  ChartSpec chart = small_chart();
  // 123 deg 45' 30" = 123.758333...: whole arc minutes 7425 -> 03 deg 45' of Leo.
  chart.wheels[0].placements[0].longitude = lon("123.7583333");
  const auto svg = render_chart(chart);
  ASSERT_TRUE(svg.has_value());
  // The literal is split after B0 because a hex escape takes in every hex digit that follows, so
  // the 4 and 5 would become part of it.
  EXPECT_NE(svg->find("lengthAdjust=\"spacingAndGlyphs\">03\xC2\xB0" "45\xE2\x80\xB2</text>"),
            std::string::npos);
}

TEST(RenderSvg, InkDashesOnlyTheMidheavenLine) {
  ChartSpec chart = testing::natal_chart();
  chart.theme = "ink";
  const auto svg = render_chart(chart);
  ASSERT_TRUE(svg.has_value());
  const std::size_t dash = svg->find("<g stroke-dasharray=\"12 4\">\n<line ");
  // Must stop here on failure, since the position is the starting point of the searches below.
  ASSERT_NE(dash, std::string::npos);
  const std::size_t close = svg->find("\n</g>\n<circle ", dash);
  ASSERT_NE(close, std::string::npos);
  // The six characters are the newline, the four of the closing tag and the second newline.
  // Equality means that no circle comes earlier, inside the dashed group.
  EXPECT_EQ(svg->find("<circle", dash), close + 6);  // the ring follows the dash group
  // Band segments are never written: every theme strokes them like the cusps.
  EXPECT_EQ(svg->find("<g stroke=\"#000000\">"), std::string::npos);
}

}  // namespace
}  // namespace tellavor::chart
