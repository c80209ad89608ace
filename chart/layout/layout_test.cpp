// Layout numbers: visibility of cusps and axes, body spreading, ring badges,
// and the aspect line placement (conjunction dots, glyph shifts, merged lines
// of several wheels, endpoint markers, line tags).
#include "chart/layout/layout.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "chart/aspects.hpp"
#include "chart/layout/aspect_lines.hpp"
#include "chart/longitude.hpp"
#include "chart/render.hpp"
#include "chart/testing/draw_fixtures.hpp"
#include "chart/themes.hpp"

namespace tellavor::chart {
namespace {

using B = ChartBody;
using testing::lon;

// No theme name is given, so the lookup returns its default. The first star unwraps the lookup's
// result and the second follows the pointer-like value inside it.
const ChartTheme& tellavor() { return **theme_by_name(std::nullopt); }

// Only the ChartSpec base part is filled; fields that RenderChart adds, such as aspects, keep
// their defaults. A layout holds placement pointers and text views into its chart, so when a test
// passes this result as a temporary it may afterwards read points, numbers and house label texts,
// but not placements, titles or legend labels.
RenderChart as_render(ChartSpec spec) {
  RenderChart chart;
  static_cast<ChartSpec&>(chart) = std::move(spec);
  return chart;
}

// The tolerance is absolute, in SVG units, for x and y separately. Passing 0.0 demands equal
// values, used where the layout should arrive at exactly the same number.
void expect_point(Point got, Point want, double tol = 1e-9) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
}

TEST(LayoutChart, CuspOnAHiddenAxisIsDrawnAsACusp) {
  ChartSpec spec;
  spec.wheels.push_back(testing::make_wheel("A", {}));
  // Six longitudes are enough for twelve cusps: cusps 7 to 12 lie opposite 1 to 6. Here cusp 10 is
  // 190 + 180 = 10 degrees, which is where the MC half goes.
  testing::set_cusps(spec.wheels[0], {"100", "130", "160", "190", "220", "250"});
  spec.wheels[0].visibility[Visibility::AscDsc] = false;
  const RenderChart chart = as_render(spec);
  const ChartLayout l = layout_chart(chart, tellavor());
  std::string texts;
  for (const HouseLabel& h : l.wheels[0].house_labels) texts += std::string(h.text) + " ";
  // MC/IC from cusps 10 and 4 hide those cusps; I and VII stay as cusps.
  EXPECT_EQ(texts, "MC IC I II III V VI VII VIII IX XI XII ");
  // Two halves of the MC/IC axis, plus twelve cusps less IV and X.
  EXPECT_EQ(l.wheels[0].cusp_lines->size(), 2u + 10u);
}


// Cusps 4 and 10 against a midheaven a hair away: within 1e-6 arcsecond they
// are hidden as IC and MC (also across 0 degrees Aries), beyond it drawn.
TEST(LayoutChart, CuspWithinAMillionthOfAnArcsecondOfAnAxisIsHidden) {
  struct Case {
    std::string_view mc;
    // Cusp 10 is this value plus 180 degrees, so IV and X are hidden or drawn together.
    std::string_view cusp4;
    bool hidden;
  };
  const Case cases[] = {
      {"10", "190", true},
      {"10", "190.00000000000001", true},   // 3.6e-11 arcsecond, as a computed chart gives
      {"10", "189.99999999999999", true},
      {"10", "190.00000000027", true},      // 9.72e-7 arcsecond
      {"10", "190.00000000028", false},     // 1.008e-6 arcsecond
      {"10", "189.99999999972", false},
      {"10", "190.0001", false},
      {"359.99999999999999", "180", true},  // cusp 10 at 0 degrees, the MC just below 360
  };
  // The longitudes stay text until lon() reads them: as a double, 190.00000000000001 would already
  // round to 190 and 359.99999999999999 to 360, and those cases would test nothing. In the last
  // case the gap is 1e-14 degrees across Aries, while plain subtraction would see nearly 360
  // degrees.
  for (const Case& c : cases) {
    ChartSpec spec;
    spec.wheels.push_back(testing::make_wheel("A", {}));
    spec.wheels[0].asc = lon("100");
    spec.wheels[0].mc = lon(c.mc);
    testing::set_cusps(spec.wheels[0], {"100", "130", "160", c.cusp4, "220", "250"});
    const ChartLayout l = layout_chart(as_render(spec), tellavor());
    std::string texts;
    for (const HouseLabel& h : l.wheels[0].house_labels) texts += std::string(h.text) + " ";
    EXPECT_EQ(texts, c.hidden ? "Asc Dsc MC IC II III V VI VIII IX XI XII "
                              : "Asc Dsc MC IC II III IV V VI VIII IX X XI XII ")
        << "MC " << c.mc << ", cusp 4 " << c.cusp4;
    EXPECT_EQ(l.wheels[0].cusp_lines->size(), c.hidden ? 4u + 8u : 4u + 10u) << c.cusp4;
  }
}
TEST(LayoutChart, AxesFollowWheelThenChartFlags) {
  ChartSpec spec;
  spec.wheels.push_back(testing::make_wheel("A", {}));
  testing::set_cusps(spec.wheels[0], {"100", "130", "160", "190", "220", "250"});
  // Angles switches off both axes for the whole chart. The wheel then sets only McIc, so Asc/Dsc
  // still follows the chart flag and stays hidden.
  spec.visibility[Visibility::Angles] = false;
  spec.wheels[0].visibility[Visibility::McIc] = true;  // wins over the chart's Angles
  const ChartLayout l = layout_chart(as_render(spec), tellavor());
  // The vector is absent when a wheel draws neither axis nor cusp, so the test must stop here
  // before dereferencing it.
  ASSERT_TRUE(l.wheels[0].cusp_lines.has_value());
  // Axis halves come before house cusps. With Asc/Dsc hidden, index 0 is the MC half with its dot
  // and index 1 the IC half with a plain end.
  EXPECT_EQ((*l.wheels[0].cusp_lines)[0].axis, CuspAxis::Midheaven);
  EXPECT_EQ((*l.wheels[0].cusp_lines)[0].end, CuspEnd::Dot);
  EXPECT_EQ((*l.wheels[0].cusp_lines)[1].end, CuspEnd::Plain);
}

TEST(LayoutChart, BodiesSpreadAcrossAries) {
  ChartSpec spec;
  // The bodies are 0.2 degrees apart through 0, not 359.8 apart. A plain mean of the two numbers
  // would give 180; the right centre is 0, and each glyph moves 4 degrees from it, to 356 and 4.
  spec.wheels.push_back(testing::make_wheel("A", {{B::Sun, "359.9"}, {B::Moon, "0.1"}}));
  const ChartLayout l = layout_chart(as_render(spec), tellavor());
  const auto& bodies = l.wheels[0].bodies;
  ASSERT_EQ(bodies.size(), 2u);
  expect_point(bodies[0].glyph_point, polar_point(225.0, 356.0));
  expect_point(bodies[1].glyph_point, polar_point(225.0, 4.0));
  // A leader starts at the body's true longitude and ends at the shifted angle of its glyph, so
  // the two ends use different angles.
  expect_point(bodies[0].leader_start, polar_point(254.0, 359.9));
  expect_point(bodies[1].leader_start, polar_point(254.0, 0.1));
  expect_point(bodies[1].leader_end, polar_point(238.0, 4.0));
  // Without cusps the optional itself is absent, rather than holding an empty vector.
  EXPECT_FALSE(l.wheels[0].cusp_lines.has_value());
  EXPECT_EQ(l.width, 600);
}

TEST(LayoutChart, BodiesWithEqualWholeSecondsSortByFractionText) {
  ChartSpec spec;
  spec.wheels.push_back(testing::make_wheel("A", {{B::Sun, "100"}, {B::Moon, "100"}}));
  // 100 deg plus 0.5" for the Sun and plus 0.45" for the Moon: the Moon is lower.
  spec.wheels[0].placements[0].longitude = longitude_from_exact(ExactArcseconds{{5}, 360000});
  // The braces hold the decimal digits of the fraction, then the whole arcseconds (100 * 3600 =
  // 360000). Digits must be compared from the left: 4 < 5 puts .45 below .5, whereas comparing 45
  // with 5 as integers would swap the bodies.
  spec.wheels[0].placements[1].longitude = longitude_from_exact(ExactArcseconds{{4, 5}, 360000});
  const ChartLayout l = layout_chart(as_render(spec), tellavor());
  // The centre is the mean of 0.45 and 0.5, so 0.475 arcseconds past 100 degrees. The bodies
  // vector keeps placement order, so the Moon, lower in longitude, is still bodies[1].
  const double centre = arcseconds_to_degrees(ExactArcseconds{{4, 7, 5}, 360000});
  expect_point(l.wheels[0].bodies[1].glyph_point, polar_point(225.0, centre - 4.0), 1e-6);
  expect_point(l.wheels[0].bodies[0].glyph_point, polar_point(225.0, centre + 4.0), 1e-6);
}

TEST(LayoutChart, BadgesAtTheTopWhenClear) {
  ChartSpec spec;
  spec.wheels.push_back(testing::make_wheel("A", {{B::Sun, "0"}}));
  spec.wheels.push_back(testing::make_wheel("B", {{B::Sun, "180"}}));
  // Wheel 0 is the outermost ring and the last wheel the innermost, so wheels[1] has the smaller
  // radius. Both Suns lie 90 degrees from the top and leave it free.
  const ChartLayout l = layout_chart(as_render(spec), tellavor());
  // No lines: inner b = 160, ring 240; outer b = 240.
  expect_point(*l.wheels[1].badge, polar_point(160.0 + 46.0 + 20.0, 270.0), 0.0);
  expect_point(*l.wheels[0].badge, polar_point(240.0 + 46.0 + 20.0, 270.0), 0.0);
}

TEST(LayoutChart, BadgeMovesOffABodyAtTheTop) {
  ChartSpec spec;
  // With Aries at the left, zodiac 270 is at the top.
  spec.wheels.push_back(testing::make_wheel("A", {{B::Sun, "270"}}));
  spec.wheels.push_back(testing::make_wheel("B", {{B::Sun, "180"}}));
  const ChartLayout l = layout_chart(as_render(spec), tellavor());
  const Point badge = *l.wheels[0].badge;
  const Point glyph = l.wheels[0].bodies[0].glyph_point;
  // At the same angle the badge would sit only 20 units outside the glyph (306 against 286).
  // Reaching 26 takes a turn of about 3.2 degrees.
  EXPECT_GE(std::hypot(badge.x - glyph.x, badge.y - glyph.y), 26.0);
  // The first clear candidate lies below 270 (k < 0 first), so right of the top;
  // both badges share that angle.
  EXPECT_GT(badge.x, 300.0);
  const Point inner = *l.wheels[1].badge;
  // Both angles are measured around the chart centre (300, 300), so equal values mean one shared
  // direction at two radii.
  EXPECT_NEAR(std::atan2(inner.y - 300.0, inner.x - 300.0),
              std::atan2(badge.y - 300.0, badge.x - 300.0), 1e-12);
}

TEST(LayoutChart, BadgesSearchWheelByWheelWhenNoAngleSuitsAll) {
  // Three crowded rings whose bodies and cusps together leave no common free
  // angle; each ring then takes the first candidate (270, 269.75, 270.25, ...)
  // that keeps clear of its own content only.
  auto ring = [](std::string name, int first_body, int body_step, int cusp_step) {
    WheelSpec w;
    w.name = std::move(name);
    // Thirteen different bodies, since the layout relies on no body appearing twice in a wheel.
    for (int i = 0; i < 13; ++i) {
      BodyPlacement p;
      p.longitude = lon(std::to_string((first_body + body_step * i) % 360));
      p.index = static_cast<std::uint64_t>(i);
      p.body = ALL_BODIES[static_cast<std::size_t>(i)];
      w.placements.push_back(std::move(p));
    }
    // Filled directly instead of through set_cusps, because these cusps are bunched together and
    // are not opposite pairs.
    std::array<Longitude, 12> cusps;
    const int last_body = first_body + body_step * 12;
    for (int k = 0; k < 12; ++k) {
      // Cusps continue one step after the last body, so each ring's content forms one crowded arc.
      // Ring A has bodies from 265 to 337 and cusps from 345 round to 73.
      cusps[static_cast<std::size_t>(k)] = lon(std::to_string((last_body + cusp_step * (k + 1)) % 360));
    }
    w.cusps = cusps;
    return w;
  };
  ChartSpec spec;
  spec.wheels.push_back(ring("A", 265, 6, 8));
  spec.wheels.push_back(ring("B", 155, 6, 5));
  // Ring B covers 155 to 287 and ring C 270 round to 150, so with ring A the three arcs close the
  // circle apart from small gaps.
  spec.wheels.push_back(ring("C", 270, 12, 8));
  const ChartLayout l = layout_chart(as_render(spec), tellavor());
  // Base radii 160, 316, 472 (cusps with labels): glyph radii 206, 362, 518.
  ASSERT_EQ(l.wheels[2].ring_radius, 316.0);
  // A wheel's ring radius is the base radius of the next wheel outwards. The badge radii below are
  // built on these numbers, so a mismatch ends the test here.
  ASSERT_EQ(l.wheels[1].ring_radius, 472.0);
  // Candidates k = -7, +79 and -25 (270 + k / 4).
  expect_point(*l.wheels[0].badge, polar_point(518.0 + 20.0, 268.25), 0.0);
  expect_point(*l.wheels[1].badge, polar_point(362.0 + 20.0, 289.75), 0.0);
  expect_point(*l.wheels[2].badge, polar_point(206.0 + 20.0, 263.75), 0.0);
}

TEST(LayoutChart, EachStepReadsItsOwnField) {
  // Fields made inconsistent on purpose: bodies are drawn from the exact
  // arcseconds, labels from the whole arc minutes, cusps from the degrees.
  ChartSpec spec;
  spec.wheels.push_back(testing::make_wheel("A", {{B::Sun, "100"}}));
  Longitude& sun = spec.wheels[0].placements[0].longitude;
  sun.degrees = 10.0;
  // 7425 = 123 * 60 + 45, so 123 degrees 45 minutes, which is 3 degrees 45 minutes into its sign.
  // Neither 100 nor 10 degrees could give the label searched for below.
  sun.arc_minutes = 7425;
  testing::set_cusps(spec.wheels[0], {"100", "130", "160", "190", "220", "250"});
  (*spec.wheels[0].cusps)[1].degrees = 135.0;  // house II drawn at 135, not 130
  RenderChart chart = as_render(spec);
  const ChartLayout l = layout_chart(chart, tellavor());
  expect_point(l.wheels[0].bodies[0].glyph_point, polar_point(225.0, 100.0));
  const CuspLine& second = (*l.wheels[0].cusp_lines)[4];  // after the four axis halves
  expect_point(second.to, polar_point(314.0, 135.0));
  const auto svg = render_svg(chart, tellavor());
  ASSERT_TRUE(svg.has_value());
  // The literal is split after the degree sign because a hex escape takes in every hex digit that
  // follows; unsplit, the 4 and 5 would become part of it.
  EXPECT_NE(svg->find(">03\xC2\xB0" "45\xE2\x80\xB2</text>"), std::string::npos);
}

TEST(LayoutChart, LegendWidthCountsCharactersNotBytes) {
  ChartSpec spec = testing::multi_wheel_chart(2);
  std::string label;
  for (int i = 0; i < 72; ++i) label += "\xD0\x96";  // 72 characters, 144 bytes
  spec.wheels[1].label = label;
  RenderChart chart = as_render(spec);
  chart.aspects = compute_aspects(chart);
  const ChartLayout l = layout_chart(chart, tellavor());
  // 72 * 15 + 64 = 1144 stays below the rings' 1188, but exceeds 2R = 1136.
  EXPECT_EQ(l.width, 1188);
  // The chart is centred on 300, so its left edge is 300 - 594 = -294, and the legend begins 20
  // units inside it.
  EXPECT_EQ(l.legend_origin.x, 20.0 - (594.0 - 300.0));
  EXPECT_EQ(l.legend_origin.y, 880);
}

TEST(SortPairsByF64, StableTotalOrder) {
  // The second number is the input position. In a total order -0.0 comes before 0.0, so 2 precedes
  // 1; operator< would treat them as equal and a stable sort would leave 1 first. The two 1.0
  // entries keep their order, 0 then 3.
  std::vector<std::pair<double, double>> v = {{1.0, 0}, {0.0, 1}, {-0.0, 2}, {1.0, 3}, {-2.0, 4}};
  sort_pairs_by_f64(v);
  const double order[] = {4, 2, 1, 0, 3};
  for (std::size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i].second, order[i]) << i;
}

// Each entry gives wheel and body of end a, wheel and body of end b, a running number and the
// kind. The chart dies on return, so callers may read only values held in the layout itself, such
// as points, wheel numbers and counts.
ChartLayout layout_with_aspects(ChartSpec spec, std::vector<AspectEntry> aspects) {
  RenderChart chart = as_render(std::move(spec));
  chart.aspects = std::move(aspects);
  return layout_chart(chart, tellavor());
}

TEST(AspectLines, ConjunctionAcrossAriesIsADotAtZero) {
  ChartSpec spec;
  spec.wheels.push_back(testing::make_wheel("A", {{B::Sun, "350"}, {B::Moon, "10"}}));
  // Both orders are tried, since the short way from a to b runs forwards through Aries in one and
  // backwards in the other. A plain mean of 350 and 10 would put the dot at 180.
  for (const auto& [a, b] : {std::pair{B::Sun, B::Moon}, std::pair{B::Moon, B::Sun}}) {
    const ChartLayout l =
        layout_with_aspects(spec, {AspectEntry{0, a, 0, b, 0, AspectKind::Conjunction}});
    ASSERT_EQ(l.aspect_lines->size(), 1u);
    const AspectLine& dot = (*l.aspect_lines)[0];
    EXPECT_FALSE(dot.has_line);
    EXPECT_FALSE(dot.end_b.has_value());
    expect_point(dot.end_a, polar_point(180.0, 0.0), 1e-12);
  }
}

TEST(AspectLines, ShortLineKeepsItsMidpointAndLaterGlyphSlidesTowardsEndA) {
  ChartSpec spec;
  // Sun and Moon at the same place: Sun-Mars and Moon-Mars are the same chord.
  spec.wheels.push_back(
      testing::make_wheel("A", {{B::Sun, "10"}, {B::Moon, "10"}, {B::Mars, "100"}}));
  const ChartLayout l = layout_with_aspects(
      spec, {AspectEntry{0, B::Sun, 0, B::Mars, 0, AspectKind::Square},
             AspectEntry{0, B::Moon, 0, B::Mars, 1, AspectKind::Square}});
  const AspectLine& first = (*l.aspect_lines)[0];
  const AspectLine& second = (*l.aspect_lines)[1];
  const Point mid{(first.end_a.x + first.end_b->x) * 0.5, (first.end_a.y + first.end_b->y) * 0.5};
  // The chord spans 90 degrees at radius 180, so half of it is about 127 units, which leaves ample
  // room for a shift of 20.
  expect_point(first.glyph_point, mid);
  // The earlier glyph forbids [-20, 20]; the tie goes towards end a (the Moon).
  const double half = std::hypot(first.end_a.x - mid.x, first.end_a.y - mid.y);
  // Unit vector from the midpoint towards end a. Dividing by the first line's half length is right
  // because both lines are the same chord.
  const Point d{(second.end_a.x - mid.x) / half, (second.end_a.y - mid.y) / half};
  expect_point(second.glyph_point, Point{mid.x + 20.0 * d.x, mid.y + 20.0 * d.y});
}

TEST(AspectLines, MergedIntervalsSendTheThirdGlyphTheOtherWay) {
  ChartSpec spec;
  spec.wheels.push_back(testing::make_wheel(
      "A", {{B::Sun, "10"}, {B::Moon, "10"}, {B::Venus, "10"}, {B::Mars, "100"}}));
  const ChartLayout l = layout_with_aspects(
      spec, {AspectEntry{0, B::Sun, 0, B::Mars, 0, AspectKind::Square},
             AspectEntry{0, B::Moon, 0, B::Mars, 1, AspectKind::Square},
             AspectEntry{0, B::Venus, 0, B::Mars, 2, AspectKind::Square}});
  const AspectLine& first = (*l.aspect_lines)[0];
  const Point mid = first.glyph_point;
  const double half = std::hypot(first.end_a.x - mid.x, first.end_a.y - mid.y);
  const Point d{(first.end_a.x - mid.x) / half, (first.end_a.y - mid.y) / half};
  // Glyph 2 sits at +20; for glyph 3 the intervals [-20, 20] and [0, 40] merge
  // into [-20, 40], whose nearer side is the start: 20 towards end b.
  expect_point((*l.aspect_lines)[1].glyph_point, Point{mid.x + 20.0 * d.x, mid.y + 20.0 * d.y});
  expect_point((*l.aspect_lines)[2].glyph_point, Point{mid.x - 20.0 * d.x, mid.y - 20.0 * d.y});
}

TEST(AspectLines, GlyphStaysWhenTheLineIsTooShort) {
  ChartSpec spec;
  // 2 degrees apart at radius 180: half length about 3.1, below g + e = 12.5.
  spec.wheels.push_back(
      testing::make_wheel("A", {{B::Sun, "10"}, {B::Moon, "10"}, {B::Mars, "12"}}));
  const ChartLayout l = layout_with_aspects(
      spec, {AspectEntry{0, B::Sun, 0, B::Mars, 0, AspectKind::SemiSextile},
             AspectEntry{0, B::Moon, 0, B::Mars, 1, AspectKind::SemiSextile}});
  const AspectLine& second = (*l.aspect_lines)[1];
  // Zero tolerance: the glyph must stay exactly on the earlier one, not merely near it.
  expect_point(second.glyph_point, (*l.aspect_lines)[0].glyph_point, 0.0);
}

TEST(AspectLines, SameAspectOnTwoWheelsMergesAndStacksMarkers) {
  ChartSpec spec;
  spec.wheels.push_back(testing::make_wheel("A", {{B::Sun, "10"}, {B::Moon, "100"}}));
  spec.wheels.push_back(testing::make_wheel("B", {{B::Sun, "10"}, {B::Moon, "100"}}));
  const ChartLayout l = layout_with_aspects(
      spec, {AspectEntry{0, B::Sun, 0, B::Moon, 0, AspectKind::Square},
             AspectEntry{1, B::Moon, 1, B::Sun, 1, AspectKind::Square}});
  // The second entry names its ends in reverse, so merging must not depend on which end is a.
  ASSERT_EQ(l.aspect_lines->size(), 1u);
  ASSERT_EQ(l.endpoint_markers.size(), 4u);
  const double r = 160.0;
  expect_point(l.endpoint_markers[0].point, polar_point(r + 14.0, 10.0));
  EXPECT_EQ(l.endpoint_markers[0].wheel, 0u);
  // Markers at one end stack outwards in wheel order: wheel 0 at 14 units beyond the aspect
  // circle, wheel 1 another 18 further out.
  expect_point(l.endpoint_markers[1].point, polar_point(r + 32.0, 10.0));
  EXPECT_EQ(l.endpoint_markers[1].wheel, 1u);
  expect_point(l.endpoint_markers[2].point, polar_point(r + 14.0, 100.0));
  expect_point(l.endpoint_markers[3].point, polar_point(r + 32.0, 100.0));
  // After merging, a single line leaves each point, so no tag is needed to tell lines apart.
  EXPECT_TRUE(l.line_tags.empty());
}

TEST(AspectLines, EndpointClustersTakeTheSmallerOfEqualCounts) {
  ChartSpec spec;
  spec.wheels.push_back(testing::make_wheel("A", {{B::Sun, "10"}, {B::Moon, "15"}, {B::Mars, "30"}}));
  spec.wheels.push_back(testing::make_wheel("B", {{B::Sun, "190"}, {B::Moon, "195"}, {B::Mars, "210"}}));
  const ChartLayout l = layout_with_aspects(
      spec, {AspectEntry{0, B::Sun, 1, B::Sun, 0, AspectKind::Opposition},
             AspectEntry{0, B::Moon, 1, B::Moon, 1, AspectKind::Opposition},
             AspectEntry{0, B::Mars, 1, B::Mars, 2, AspectKind::Opposition}});
  // Angles 10, 190, 15, 195, 30, 210: 10 and 15 merge at 10, 190 and 195 at 190.
  std::vector<std::pair<double, std::size_t>> got;
  // Markers are matched by position: each cluster here has one wheel, so its marker sits in the
  // first slot, 160 + 14 = 174. One placed at 15 instead of 10 would match no angle and leave got
  // short.
  for (const AspectMarker& m : l.endpoint_markers) {
    for (double a : {10.0, 190.0, 30.0, 210.0}) {
      const Point p = polar_point(174.0, a);
      if (std::hypot(m.point.x - p.x, m.point.y - p.y) < 1e-9) got.emplace_back(a, m.wheel);
    }
  }
  ASSERT_EQ(got.size(), 4u);
  // Clusters come out in the order their first end appears in the entries, not sorted by angle,
  // hence 190 before 30.
  EXPECT_EQ(got[0], (std::pair<double, std::size_t>{10.0, 0}));
  EXPECT_EQ(got[1], (std::pair<double, std::size_t>{190.0, 1}));
  EXPECT_EQ(got[2], (std::pair<double, std::size_t>{30.0, 0}));
  EXPECT_EQ(got[3], (std::pair<double, std::size_t>{210.0, 1}));
}

TEST(AspectLines, TagsOnTwoLinesFromOneSharedPoint) {
  ChartSpec spec;
  // Sun of A and Sun of B at the same longitude, lines to different places.
  spec.wheels.push_back(testing::make_wheel("A", {{B::Sun, "10"}, {B::Moon, "130"}}));
  spec.wheels.push_back(testing::make_wheel("B", {{B::Sun, "10"}, {B::Mars, "280"}}));
  const ChartLayout l = layout_with_aspects(
      spec, {AspectEntry{0, B::Sun, 0, B::Moon, 0, AspectKind::Trine},
             AspectEntry{1, B::Sun, 1, B::Mars, 1, AspectKind::Square}});
  ASSERT_EQ(l.line_tags.size(), 2u);
  const Point s = polar_point(160.0, 10.0);
  const Point moon = polar_point(160.0, 130.0);
  const Point mars = polar_point(160.0, 280.0);
  // Returns the point dist units from the shared end s along the line towards to.
  auto along = [&](Point to, double dist) {
    const double len = std::hypot(to.x - s.x, to.y - s.y);
    return Point{dist * (to.x - s.x) / len + s.x, dist * (to.y - s.y) / len + s.y};
  };
  EXPECT_EQ(l.line_tags[0].wheel, 0u);
  expect_point(l.line_tags[0].point, along(moon, 32.0));
  EXPECT_EQ(l.line_tags[1].wheel, 1u);
  // The second tag sits 16 units further from the shared point than the first, 48 against 32, so
  // the tags are staggered where the lines are still close together.
  expect_point(l.line_tags[1].point, along(mars, 48.0));
}

}  // namespace
}  // namespace tellavor::chart
