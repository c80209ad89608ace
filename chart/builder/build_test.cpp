// build_chart: the whole-chart checks, derived cusps and angles, the order of faults
// across settings, wheels and layers, and the numbering of kept manual lines.
#include <gtest/gtest.h>

#include "chart/builder/builder.hpp"
#include "chart/testing/builder_faults.hpp"
#include "chart/testing/exact_values.hpp"

namespace tellavor::chart {
namespace {

using fixtures::degrees_lon;
using fixtures::faults;
using fixtures::texts;
using Strings = std::vector<std::string>;

// The span defaults to 0 for placements whose position no test looks at; pass one where a fault is
// expected to point at it.
void place(WheelBuilder& w, ChartBody body, std::string_view lon, Span span = 0) {
  w.place_point(BodyPoint{body}, degrees_lon(lon), false, span);
}

// House h takes lons[h - 1] and uses h as its span as well.
void six_cusps(WheelBuilder& w, const std::array<std::string_view, 6>& lons) {
  for (std::uint8_t h = 1; h <= 6; ++h) w.place_point(HousePoint{h}, degrees_lon(lons[h - 1]), false, h);
}

// An ascendant orientation would normally ask for a wheel with an ascendant. With no wheels at all
// that complaint is left out, and the single fault carries the span given to the constructor, 42,
// and the path of the whole chart.
TEST(BuildChart, NoWheelsIsTheOnlyFaultEvenWithAnAscendantOrientation) {
  ChartBuilder b(42);
  b.apply_chart_setting(setting::Orient{orient::Asc{}}, 1);
  const auto f = faults(std::move(b));
  EXPECT_EQ(texts(f), (Strings{"at least one wheel is required"}));
  EXPECT_EQ(f[0].span, 42u);
  EXPECT_EQ(f[0].field.field, PathField::Whole);
}

// Each declaration gets its own span, so the expected spans further down identify the exact call
// behind every fault. The calls are arranged so that faults found during declaration mix with
// faults found only by build_chart.
TEST(BuildChart, FaultsInOrderAcrossSettingsWheelsAndLayers) {
  ChartBuilder b(0);
  b.apply_chart_setting(setting::Theme{"sepia"}, 1);
  b.apply_chart_setting(setting::Orient{orient::Asc{}}, 2);
  b.apply_chart_setting(setting::Orient{orient::AscOf{"Y2"}}, 3);

  b.declare_wheel("x", std::nullopt, 4);
  place(b.wheel(0), ChartBody::Sun, "0", 5);
  place(b.wheel(0), ChartBody::Sun, "1", 6);
  // Houses 2, 3 and 4 take spans 7, 8 and 9. The missing-cusps fault is expected at 9, the last
  // house placed, and lists the three houses that were not given.
  for (std::uint8_t h = 2; h <= 4; ++h) {
    b.wheel(0).place_point(HousePoint{h}, degrees_lon(std::to_string(h * 10)), false, 5 + h);
  }

  b.declare_wheel("y", std::nullopt, 10);
  b.wheel(1).place_point(AnglePoint{ChartAngle::Asc}, degrees_lon("0"), true, 11);
  place(b.wheel(1), ChartBody::Sun, "0", 12);
  place(b.wheel(1), ChartBody::Moon, "95.004", 13);

  // Chart names are compared in upper case, so this third wheel collides with "x" from span 4. The
  // id keeps referring to wheel 0, which is why the layers below still reach the first wheel.
  b.declare_wheel("X", std::nullopt, 14);
  b.declare_layer("x", "q", 15);

  LayerBuilder& auto_layer = b.declare_layer("x", "y", 16);
  auto_layer.set_layer_mode(LayerMode::Auto, 17);
  auto_layer.set_layer_mode(LayerMode::Auto, 18);
  // Sun at 0 and Moon at 95.004 are far from a trine, yet the only fault expected for this line is
  // the one about automatic mode.
  auto_layer.add_aspect_line(ChartBody::Sun, AspectKind::Trine, ChartBody::Moon, 19);
  // Mars is missing from the first wheel, so this one line yields two faults, both at span 20: the
  // forbidden manual line first, then the unplaced body.
  auto_layer.add_aspect_line(ChartBody::Mars, AspectKind::Trine, ChartBody::Sun, 20);

  LayerBuilder& manual = b.declare_layer("y", std::nullopt, 21);
  // The layer's own orb decides the check: 95.004 is 5.004 away from an exact square and so
  // outside 3 degrees. The message shows the separation as 95.
  manual.set_aspect_option(option::Orb{AspectKind::Square, "3"}, 22);
  manual.add_aspect_line(ChartBody::Sun, AspectKind::Square, ChartBody::Moon, 23);

  const auto f = faults(std::move(b));
  // The first four faults are raised while declaring, in call order. Those of build_chart follow:
  // the orientation targets, then the wheels in turn, then the layers in turn. Moving a check from
  // one phase to the other changes this list.
  EXPECT_EQ(texts(f), (Strings{
                          "unknown theme 'sepia'",
                          "duplicate setting Orient",
                          "duplicate chart 'X'",
                          "unknown chart 'q'",
                          "ascendant required for chart 'X'",
                          "unknown chart 'Y2'",
                          "chart 'X': duplicate placement for Sun",
                          "chart 'X': missing house cusps [1, 5, 6]",
                          "chart 'Y': only bodies can be retrograde",
                          "duplicate setting Mode",
                          "manual aspects are forbidden in automatic mode",
                          "manual aspects are forbidden in automatic mode",
                          "chart 'X': Mars is not placed",
                          "Sun and Moon are 95\u00B0 apart, expected 90\u00B0 \u00B1 3\u00B0",
                      }));
  // The spans are not ascending: 15 is followed by 2, because the orientation from span 2 is
  // resolved only after everything has been declared. Sorting faults by span would break the
  // expected order.
  const std::vector<Span> spans = {1, 3, 14, 15, 2, 3, 6, 9, 11, 18, 19, 20, 20, 23};
  ASSERT_EQ(f.size(), spans.size());
  for (std::size_t i = 0; i < spans.size(); ++i) EXPECT_EQ(f[i].span, spans[i]) << i;
  // The field tells which part of a declaration is meant: here the second chart of the layer, then
  // the orientation's value and its id, then parts of aspect lines.
  EXPECT_EQ(f[3].field.field, PathField::Second);
  EXPECT_EQ(f[4].field.field, PathField::Value);
  EXPECT_EQ(f[5].field.field, PathField::Id);
  EXPECT_EQ(f[10].field.field, PathField::LineKind);
  EXPECT_EQ(f[12].field.field, PathField::From);
  EXPECT_EQ(f[13].field.field, PathField::LineKind);
}

TEST(BuildChart, AscendantOrientationNeedsAscOrHouseOne) {
  ChartBuilder b(0);
  b.apply_chart_setting(setting::Orient{orient::AscOf{"b"}}, 1);
  b.declare_wheel(std::nullopt, std::nullopt, 2);
  b.declare_wheel(std::nullopt, std::nullopt, 3);
  // Declaring house 1 is enough to meet the ascendant requirement even without a longitude, so the
  // only complaint is about houses 2 to 6. The wheel has no id and gets the default name B, which
  // the target "b" matches regardless of case.
  b.wheel(1).place_point(HousePoint{1}, std::nullopt, false, 4);  // declared without a cusp
  const auto f = faults(std::move(b));
  EXPECT_EQ(texts(f), (Strings{"chart 'B': missing house cusps [2, 3, 4, 5, 6]"}));

  // A plain ascendant orientation refers to the first wheel, and that wheel has neither an Asc
  // point nor house 1.
  ChartBuilder c(0);
  c.apply_chart_setting(setting::Orient{orient::Asc{}}, 1);
  c.declare_wheel(std::nullopt, std::nullopt, 2);
  EXPECT_EQ(texts(faults(std::move(c))), (Strings{"ascendant required for chart 'A'"}));

  // An Asc point without any house also satisfies the requirement. The finished orientation holds
  // the wheel index, 1 for "b", instead of the name.
  ChartBuilder d(0);
  d.apply_chart_setting(setting::Orient{orient::AscOf{"b"}}, 1);
  d.declare_wheel(std::nullopt, std::nullopt, 2);
  d.declare_wheel(std::nullopt, std::nullopt, 3);
  d.wheel(1).place_point(AnglePoint{ChartAngle::Asc}, degrees_lon("12"), false, 4);
  const auto built = build_chart(std::move(d));
  ASSERT_TRUE(built.has_value());
  EXPECT_EQ(built->orientation, ChartOrientation::asc(1));
}

// Only the first orientation declaration decides: a later one is a duplicate setting whose
// chart reference is still resolved, but it never asks for an ascendant.
TEST(BuildChart, OnlyTheFirstOrientationDecides) {
  struct Case {
    std::vector<OrientTarget> targets;
    Strings want;
  };
  // The position of a chart fault shows when it was found. "1z" is malformed and refused as the
  // setting is applied, before the duplicate; "zz" is well formed and turns out unknown only at
  // build time, after it. In the fourth case "a" resolves quietly, although wheel A has no
  // ascendant either.
  const Case cases[] = {
      {{orient::Aries{}, orient::Asc{}}, {"duplicate setting Orient"}},
      {{orient::AscOf{"zz"}, orient::Asc{}}, {"duplicate setting Orient", "unknown chart 'zz'"}},
      {{orient::AscOf{"1z"}, orient::Asc{}}, {"invalid chart name '1z'", "duplicate setting Orient"}},
      {{orient::AscOf{"b"}, orient::AscOf{"a"}}, {"duplicate setting Orient", "ascendant required for chart 'B'"}},
      {{orient::Asc{}, orient::AscOf{"q"}}, {"duplicate setting Orient", "ascendant required for chart 'A'",
                                             "unknown chart 'q'"}},
  };
  for (const Case& c : cases) {
    ChartBuilder b(0);
    Span span = 1;
    for (const OrientTarget& t : c.targets) b.apply_chart_setting(setting::Orient{t}, span++);
    // The wheels are declared after the orientation settings that name them, so targets have to
    // stay unresolved until the build.
    b.declare_wheel(std::nullopt, std::nullopt, 10);
    b.declare_wheel(std::nullopt, std::nullopt, 11);
    EXPECT_EQ(texts(faults(std::move(b))), c.want);
  }
}

// Houses 7 to 12 lie opposite houses 1 to 6, and index i holds house i + 1. House 10 is therefore
// 90 + 180 = 270 at index 9, and it doubles as the MC, while house 1 supplies the ascendant.
TEST(BuildChart, SixCuspsGiveTwelveAndTheAngles) {
  ChartBuilder b(0);
  b.declare_wheel(std::nullopt, std::string("Natal"), 0);
  six_cusps(b.wheel(0), {"0", "30", "60", "90", "120", "150.0001"});
  const auto built = build_chart(std::move(b));
  ASSERT_TRUE(built.has_value());
  const WheelSpec& w = built->wheels.at(0);
  ASSERT_TRUE(w.cusps.has_value());
  EXPECT_EQ((*w.cusps)[6], degrees_lon("180"));
  EXPECT_EQ((*w.cusps)[9], degrees_lon("270"));
  EXPECT_EQ((*w.cusps)[11], degrees_lon("330.0001"));  // the exact fraction carries over
  EXPECT_EQ((*w.cusps)[6].degrees, 180.0);
  EXPECT_EQ(w.asc, degrees_lon("0"));
  EXPECT_TRUE(w.asc_from_cusps);
  EXPECT_EQ(w.mc, degrees_lon("270"));
  EXPECT_TRUE(w.mc_from_cusps);
  // With one wheel and no chart title, the wheel's own title is displayed.
  EXPECT_EQ(built->display_title, "Natal");
}

// The fourth cusp at 80 would put the MC at 260, but the declared 275 wins and its flag stays
// false. The ascendant was not declared, so it still comes from house 1. The opposite of 350 wraps
// past 360 to 170.
TEST(BuildChart, DeclaredAnglesAreKept) {
  ChartBuilder b(0);
  b.declare_wheel(std::nullopt, std::nullopt, 0);
  b.wheel(0).place_point(AnglePoint{ChartAngle::Mc}, degrees_lon("275"), false, 9);
  six_cusps(b.wheel(0), {"350", "20", "50", "80", "110", "140"});
  const auto built = build_chart(std::move(b));
  ASSERT_TRUE(built.has_value());
  const WheelSpec& w = built->wheels[0];
  EXPECT_EQ(w.mc, degrees_lon("275"));
  EXPECT_FALSE(w.mc_from_cusps);
  EXPECT_EQ(w.asc, degrees_lon("350"));
  EXPECT_TRUE(w.asc_from_cusps);
  EXPECT_EQ((*w.cusps)[6], degrees_lon("170"));
}

// A declared ascendant does not bring cusps or an MC with it. The second wheel is there to show
// that a wheel title stands in for the chart title only when the wheel is alone.
TEST(BuildChart, WheelWithoutCuspsKeepsOnlyDeclaredAngles) {
  ChartBuilder b(0);
  b.declare_wheel(std::nullopt, std::string("One"), 0);
  b.declare_wheel(std::nullopt, std::nullopt, 1);
  b.wheel(0).place_point(AnglePoint{ChartAngle::Asc}, degrees_lon("5"), false, 2);
  const auto built = build_chart(std::move(b));
  ASSERT_TRUE(built.has_value());
  EXPECT_FALSE(built->wheels[0].cusps.has_value());
  EXPECT_FALSE(built->wheels[0].mc.has_value());
  EXPECT_FALSE(built->display_title.has_value());  // two wheels, no chart title
}

TEST(BuildChart, ChartNamePrefixFollowsHowTheWheelWasNamed) {
  ChartBuilder b(0);
  b.declare_wheel("1bad", std::nullopt, 1);  // invalid id: named "A", still a named wheel
  place(b.wheel(0), ChartBody::Sun, "1");
  place(b.wheel(0), ChartBody::Sun, "2", 2);
  // These three take the default names B, C and D, which leaves no default for the fifth wheel.
  for (Span s = 3; s <= 5; ++s) b.declare_wheel(std::nullopt, std::nullopt, s);
  b.declare_wheel(std::nullopt, std::nullopt, 6);  // fifth, no id: not named
  place(b.wheel(4), ChartBody::Moon, "1");
  place(b.wheel(4), ChartBody::Moon, "2", 7);
  // A wheel given an id, even a refused one, has its name put before its placement faults. The
  // fifth wheel was given none and no default was left, so its duplicate Moon is reported without
  // a prefix.
  const auto f = faults(std::move(b));
  EXPECT_EQ(texts(f), (Strings{"invalid chart name '1bad'", "at most four wheels are allowed",
                               "multiple wheels require explicit names", "chart 'A': duplicate placement for Sun",
                               "duplicate placement for Moon"}));
}

TEST(BuildChart, ManualLineChecks) {
  ChartBuilder b(0);
  b.declare_wheel(std::nullopt, std::nullopt, 1);
  b.declare_wheel(std::nullopt, std::nullopt, 2);
  place(b.wheel(0), ChartBody::Sun, "0");
  place(b.wheel(0), ChartBody::Moon, "120");
  place(b.wheel(1), ChartBody::Sun, "60");
  // Without a second chart the layer joins bodies of wheel A to each other.
  LayerBuilder& self = b.declare_layer("A", std::nullopt, 3);
  self.add_aspect_line(ChartBody::Sun, AspectKind::Trine, ChartBody::Moon, 10);
  // The pair counts as the same whichever end comes first and whatever the aspect kind. Sun and
  // Moon are 120 apart here, so a square would also miss its orb, but only the duplicate is
  // expected.
  self.add_aspect_line(ChartBody::Moon, AspectKind::Square, ChartBody::Sun, 11);  // same pair
  self.add_aspect_line(ChartBody::Sun, AspectKind::Trine, ChartBody::Sun, 12);
  LayerBuilder& cross = b.declare_layer("A", "B", 4);
  cross.add_aspect_line(ChartBody::Moon, AspectKind::Trine, ChartBody::Moon, 13);  // B has no Moon
  // Each missing end gets its own fault, the From end first, with the wheel that end belongs to:
  // Mars on A, Moon on B.
  cross.add_aspect_line(ChartBody::Mars, AspectKind::Trine, ChartBody::Moon, 14);  // neither end
  // The same body at both ends is refused only inside one wheel. Here Sun at 0 faces Sun at 60, an
  // exact sextile.
  cross.add_aspect_line(ChartBody::Sun, AspectKind::Sextile, ChartBody::Sun, 15);  // fine: two wheels
  const auto f = faults(std::move(b));
  EXPECT_EQ(texts(f), (Strings{"duplicate aspect between Moon and Sun", "both endpoints refer to the same Sun",
                               "chart 'B': Moon is not placed", "chart 'A': Mars is not placed",
                               "chart 'B': Moon is not placed"}));
  // The duplicate fault sits on the later line, span 11, and refers back to the line that took the
  // pair first, span 10.
  const auto& dup = std::get<fault::Duplicate>(f[0].kind);
  EXPECT_EQ(f[0].field.field, PathField::From);
  EXPECT_EQ(dup.first_span, 10u);
  EXPECT_EQ(dup.first_field.field, PathField::From);
  EXPECT_EQ(f[1].field.field, PathField::To);
  EXPECT_EQ(f[2].field.field, PathField::To);
  EXPECT_EQ(f[3].field.field, PathField::From);
  EXPECT_EQ(std::get<fault::NotPlaced>(f[2].kind).wheel, 1u);
}

// Two wheels A and B, each with Sun 0°, Moon 90°, Mars 180°.
ChartBuilder two_wheels() {
  // The wheels get the default names A and B. Their identical longitudes put every body in exact
  // conjunction with its counterpart on the other wheel.
  ChartBuilder b(0);
  b.declare_wheel(std::nullopt, std::nullopt, 1);
  b.declare_wheel(std::nullopt, std::nullopt, 2);
  for (std::size_t w = 0; w < 2; ++w) {
    place(b.wheel(w), ChartBody::Sun, "0");
    place(b.wheel(w), ChartBody::Moon, "90");
    place(b.wheel(w), ChartBody::Mars, "180");
  }
  return b;
}

// Turning a layer off does not excuse its lines. The Moon–Mars square is exact and passes, while
// the Sun joined to itself is still a fault.
TEST(BuildChart, OffLayerLinesAreStillChecked) {
  ChartBuilder b = two_wheels();
  LayerBuilder& off = b.declare_layer("B", std::nullopt, 6);
  off.set_layer_mode(LayerMode::Off, 7);
  off.add_aspect_line(ChartBody::Moon, AspectKind::Square, ChartBody::Mars, 8);
  off.add_aspect_line(ChartBody::Sun, AspectKind::Conjunction, ChartBody::Sun, 9);
  EXPECT_EQ(texts(faults(std::move(b))), (Strings{"both endpoints refer to the same Sun"}));
}

TEST(BuildChart, KeptLinesAreNumberedAcrossLayers) {
  ChartBuilder d = two_wheels();
  LayerBuilder& m1 = d.declare_layer("A", std::nullopt, 3);
  m1.add_aspect_line(ChartBody::Sun, AspectKind::Square, ChartBody::Moon, 4);
  m1.add_aspect_line(ChartBody::Sun, AspectKind::Opposition, ChartBody::Mars, 5);
  LayerBuilder& m2 = d.declare_layer("B", std::nullopt, 6);
  m2.set_layer_mode(LayerMode::Off, 7);
  m2.add_aspect_line(ChartBody::Moon, AspectKind::Square, ChartBody::Mars, 8);
  m2.add_aspect_line(ChartBody::Sun, AspectKind::Square, ChartBody::Moon, 9);
  LayerBuilder& m3 = d.declare_layer("A", "B", 10);
  m3.set_layer_mode(LayerMode::Auto, 11);
  // The two wheels also form squares and oppositions, such as Sun of A with Moon of B. Restricting
  // the kinds keeps the automatic result to three conjunctions.
  m3.set_aspect_option(option::Kinds{selection::List{{AspectKind::Conjunction}}}, 12);
  const auto built = build_chart(std::move(d));
  ASSERT_TRUE(built.has_value());
  ASSERT_EQ(built->layers.size(), 3u);
  EXPECT_EQ(built->layers[0].lines[0].sequence, 0u);
  EXPECT_EQ(built->layers[0].lines[1].sequence, 1u);
  // Numbering runs on from one layer to the next, and lines of an Off layer take numbers too,
  // although they never reach the aspect list.
  EXPECT_EQ(built->layers[1].lines[0].sequence, 2u);
  EXPECT_EQ(built->layers[1].lines[1].sequence, 3u);
  EXPECT_EQ(built->layers[1].mode, LayerMode::Off);
  // A mode that was never set stays empty in the result instead of being filled in, yet the lines
  // of that layer are treated as manual.
  EXPECT_FALSE(built->layers[0].mode.has_value());
  // Manual lines of layer 0, none of the Off layer, then the automatic conjunctions
  // (Sun–Sun, Moon–Moon, Mars–Mars) numbered after all four manual lines.
  const std::vector<AspectEntry> want = {
      {0, ChartBody::Sun, 0, ChartBody::Moon, 0, AspectKind::Square},
      {0, ChartBody::Sun, 0, ChartBody::Mars, 1, AspectKind::Opposition},
      {0, ChartBody::Sun, 1, ChartBody::Sun, 4, AspectKind::Conjunction},
      {0, ChartBody::Moon, 1, ChartBody::Moon, 5, AspectKind::Conjunction},
      {0, ChartBody::Mars, 1, ChartBody::Mars, 6, AspectKind::Conjunction},
  };
  // Comparing whole vectors fixes the order as well as the content: entries follow the layers,
  // then the lines or bodies within each.
  EXPECT_EQ(built->aspects, want);
}

TEST(BuildChart, AutoLayerLinesAreStillChecked) {
  ChartBuilder b(0);
  b.declare_wheel(std::nullopt, std::nullopt, 1);
  place(b.wheel(0), ChartBody::Sun, "0");
  LayerBuilder& l = b.declare_layer("A", std::nullopt, 2);
  l.set_layer_mode(LayerMode::Auto, 3);
  // One line, two independent faults: it is a manual line in an automatic layer, and its Moon is
  // not on the wheel.
  l.add_aspect_line(ChartBody::Sun, AspectKind::Trine, ChartBody::Moon, 4);
  const auto f = faults(std::move(b));
  EXPECT_EQ(texts(f), (Strings{"manual aspects are forbidden in automatic mode", "chart 'A': Moon is not placed"}));
  EXPECT_EQ(f[0].field.field, PathField::LineKind);
}

TEST(BuildChart, UnresolvedLayerSkipsItsLineChecks) {
  ChartBuilder b(0);
  b.declare_wheel(std::nullopt, std::nullopt, 1);
  // "Q" is a well-formed name that no wheel has. Without a wheel there is nothing to look bodies
  // up in, so neither Sun nor Moon is reported as unplaced, while the mode check needs no wheel
  // and still runs.
  LayerBuilder& l = b.declare_layer("Q", std::nullopt, 2);
  l.set_layer_mode(LayerMode::Auto, 3);
  l.add_aspect_line(ChartBody::Sun, AspectKind::Trine, ChartBody::Moon, 4);
  EXPECT_EQ(texts(faults(std::move(b))),
            (Strings{"unknown chart 'Q'", "manual aspects are forbidden in automatic mode"}));
}

}  // namespace
}  // namespace tellavor::chart
