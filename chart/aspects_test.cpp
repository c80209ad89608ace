// Aspect finding: orb resolution, exact orb boundaries, separation across 0° Aries,
// ties between kinds, pairing rules, numbering, and the render-time layer validation.
#include "chart/aspects.hpp"

#include <gtest/gtest.h>

#include <random>

#include "chart/testing/exact_values.hpp"

namespace tellavor::chart {
namespace {

using fixtures::degrees_lon;
using fixtures::dms_lon;

// Builds a wheel with its bodies in the given order. The placement count is read before each push,
// so the indices run 0, 1, 2 in declaration order, whatever the body order is.
WheelSpec wheel(std::string name, const std::vector<std::pair<ChartBody, std::string_view>>& bodies) {
  WheelSpec w;
  w.name = std::move(name);
  for (const auto& [body, lon] : bodies) {
    w.placements.push_back(BodyPlacement{degrees_lon(lon), w.placements.size(), false, body});
  }
  return w;
}

// A mode of nullopt leaves the layer unset, which counts as manual. Lines start empty, so a test
// that needs manual lines adds them afterwards.
AspectLayer layer(std::uint64_t a, std::uint64_t b, std::optional<LayerMode> mode, AspectOptions options = {}) {
  AspectLayer l;
  l.wheel_a = a;
  l.wheel_b = b;
  l.mode = mode;
  l.options = std::move(options);
  return l;
}

// Orbs are given as text, just as a chart holds them. Leaving out `kinds` keeps the list unset, so
// it is inherited; naming an orb for a kind does not limit the search to that kind.
AspectOptions orbs(std::initializer_list<std::pair<AspectKind, std::string>> entries,
                   std::optional<std::vector<AspectKind>> kinds = std::nullopt) {
  AspectOptions o;
  for (const auto& [k, t] : entries) o.orbs[k] = t;
  o.kinds = std::move(kinds);
  return o;
}

// Automatic aspects between two bodies on one wheel.
std::vector<AspectEntry> pair_aspects(std::string_view a, std::string_view b, AspectOptions options = {}) {
  // Both ends of the layer are wheel 0, so the Sun and Moon form a single pair.
  ChartSpec chart;
  chart.wheels.push_back(wheel("A", {{ChartBody::Sun, a}, {ChartBody::Moon, b}}));
  chart.layers.push_back(layer(0, 0, LayerMode::Auto, std::move(options)));
  return compute_aspects(chart);
}

// Reduces the search to one kind, or nullopt when nothing is in orb. The count check is non-fatal,
// but the early return for an empty result keeps found[0] valid. A pair must never yield two kinds
// at once.
std::optional<AspectKind> pair_kind(std::string_view a, std::string_view b, AspectOptions options = {}) {
  const auto found = pair_aspects(a, b, std::move(options));
  if (found.empty()) return std::nullopt;
  EXPECT_EQ(found.size(), 1u);
  return found[0].kind;
}

TEST(OrbForKind, PrecedenceAndNormalisedText) {
  // Both option sets start empty, so the first checks reach the built-in orbs. Each later step
  // fills the next stronger source while the weaker ones stay set, which proves that it overrides
  // them.
  AspectOptions chart;
  AspectOptions layer_options;
  EXPECT_EQ(orb_for_kind(AspectKind::Trine, chart, layer_options).text, "10");
  EXPECT_EQ(orb_for_kind(AspectKind::Quincunx, chart, layer_options).text, "3");
  // 3° × 3600 = 10800 arcseconds.
  EXPECT_EQ(orb_for_kind(AspectKind::SemiSextile, chart, layer_options).orb, (ExactArcseconds{{}, 10800}));
  chart.default_orb = "4";
  EXPECT_EQ(orb_for_kind(AspectKind::Trine, chart, layer_options).text, "4");
  // The chart's orb for the kind beats its default of 4. Normalising strips the outer zeros of
  // "05.50" to "5.5", and the value is 5.5 × 3600 = 19800 arcseconds.
  chart.orbs[AspectKind::Trine] = "05.50";
  EXPECT_EQ(orb_for_kind(AspectKind::Trine, chart, layer_options).text, "5.5");
  EXPECT_EQ(orb_for_kind(AspectKind::Trine, chart, layer_options).orb, (ExactArcseconds{{}, 19800}));
  // A layer default outranks even the chart's orb for the kind. Zero is a real orb here and must
  // not be taken as unset.
  layer_options.default_orb = "0.000";
  EXPECT_EQ(orb_for_kind(AspectKind::Trine, chart, layer_options).text, "0");
  layer_options.orbs[AspectKind::Trine] = "15";
  const ResolvedOrb r = orb_for_kind(AspectKind::Trine, chart, layer_options);
  EXPECT_EQ(r.text, "15");
  EXPECT_EQ(r.orb, (ExactArcseconds{{}, 54000}));
  // Zeros are trimmed from the fraction only: "10.0" becomes "10", not "1".
  layer_options.orbs[AspectKind::Square] = "10.0";
  EXPECT_EQ(orb_for_kind(AspectKind::Square, chart, layer_options).text, "10");
  layer_options.orbs[AspectKind::Sextile] = "x";  // cannot be converted: a zero orb
  EXPECT_EQ(orb_for_kind(AspectKind::Sextile, chart, layer_options).orb, ExactArcseconds{});
}

TEST(ComputeAspects, ExactOrbBoundaries) {
  // Square is the only kind listed, so no other kind can answer when the square is missed.
  const AspectOptions square3 = orbs({{AspectKind::Square, "3"}}, std::vector{AspectKind::Square});
  // 93 and 87 both deviate from 90 by exactly 3, and equality is accepted on either side.
  EXPECT_EQ(pair_kind("0", "93", square3), AspectKind::Square);
  EXPECT_EQ(pair_kind("0", "87", square3), AspectKind::Square);
  // The excess is 10^-20 of a degree, which a double would round away to 93.
  EXPECT_EQ(pair_kind("0", "93.00000000000000000001", square3), std::nullopt);
  EXPECT_EQ(pair_kind("0", "86.99999999999999999999", square3), std::nullopt);
  // Both positions carry the same tiny fraction, so it cancels and the separation is exactly 93
  // again.
  EXPECT_EQ(pair_kind("0.00000000000000000001", "93.00000000000000000001", square3), AspectKind::Square);
  ChartSpec chart;
  WheelSpec w;
  w.name = "A";
  w.placements.push_back(BodyPlacement{degrees_lon("0"), 0, false, ChartBody::Sun});
  // 93°0'1" is 334801 arcseconds, while the upper limit of 90° + 3° is 334800.
  w.placements.push_back(BodyPlacement{dms_lon("93", "0", "1"), 1, false, ChartBody::Moon});
  chart.wheels.push_back(w);
  chart.layers.push_back(layer(0, 0, LayerMode::Auto, square3));
  EXPECT_TRUE(compute_aspects(chart).empty());  // one arcsecond more is out
  // Fractions longer than 28 digits take the digit-list path; same boundaries.
  EXPECT_EQ(pair_kind("0", "93.000000000000000000000000000001", square3), std::nullopt);
  EXPECT_EQ(pair_kind("0.000000000000000000000000000001", "93.000000000000000000000000000001", square3),
            AspectKind::Square);
  // The deviation is 90 − 86.999… = 3 plus 10^-30, so the subtraction has to borrow through every
  // digit to see that it is out.
  EXPECT_EQ(pair_kind("0", "86.999999999999999999999999999999", square3), std::nullopt);
  // 128.36 − 35.36 is 92.99999999999999 in floats; exactly 93 here.
  EXPECT_EQ(pair_kind("35.36", "128.36", square3), AspectKind::Square);
  EXPECT_EQ(pair_kind("35.36", "128.3600001", square3), std::nullopt);
  // Orb 0 accepts only an exact aspect.
  const AspectOptions exact = orbs({{AspectKind::Trine, "0"}}, std::vector{AspectKind::Trine});
  EXPECT_EQ(pair_kind("10.125", "130.125", exact), AspectKind::Trine);
  EXPECT_EQ(pair_kind("10.125", "130.1250001", exact), std::nullopt);
}

TEST(ComputeAspects, SeparationAcrossAriesPoint) {
  AspectOptions conj = orbs({{AspectKind::Conjunction, "1"}});
  // The plain difference is 359°, and the shorter way round is 1°, which equals the orb. The
  // swapped call below must give the same answer.
  EXPECT_EQ(pair_kind("359.5", "0.5", conj), AspectKind::Conjunction);
  EXPECT_EQ(pair_kind("0.5", "359.5", conj), AspectKind::Conjunction);
  EXPECT_EQ(pair_kind("359.5", "0.5000001", orbs({{AspectKind::Conjunction, "1"}},
                                                  std::vector{AspectKind::Conjunction})),
            std::nullopt);
  // 350 − 170 = 180, the largest separation there is, and it must not be folded any further.
  EXPECT_EQ(pair_kind("350", "170"), AspectKind::Opposition);
}

TEST(ComputeAspects, TiesGoToTheSmallerAngle) {
  // With these orbs the sextile covers 45 to 75 and the square 75 to 105, so 75 is the one
  // separation that both accept. The reversed list shows that the order of `kinds` does not settle
  // the tie.
  const AspectOptions wide = orbs({{AspectKind::Sextile, "15"}, {AspectKind::Square, "15"}},
                                  std::vector{AspectKind::Square, AspectKind::Sextile});  // list order reversed
  EXPECT_EQ(pair_kind("0", "75", wide), AspectKind::Sextile);   // 15 from both
  EXPECT_EQ(pair_kind("0", "75.0000001", wide), AspectKind::Square);
  EXPECT_EQ(pair_kind("0", "74.9999999", wide), AspectKind::Sextile);
  EXPECT_EQ(pair_kind("0", "70", wide), AspectKind::Sextile);
  EXPECT_EQ(pair_kind("0", "76", wide), AspectKind::Square);
}

TEST(ComputeAspects, KindListsAndInheritance) {
  // No kinds anywhere: every kind, built-in orbs (3° for the quincunx).
  EXPECT_EQ(pair_kind("0", "152.5"), AspectKind::Quincunx);
  AspectOptions major;
  major.kinds = std::vector<AspectKind>(MAJOR_KINDS.begin(), MAJOR_KINDS.end());
  // 152.5 is 2.5 from the quincunx, which the major list leaves out, and 27.5 from the opposition,
  // far beyond its orb of 10.
  EXPECT_EQ(pair_kind("0", "152.5", major), std::nullopt);

  ChartSpec chart;
  chart.options.kinds = major.kinds;
  chart.wheels.push_back(wheel("A", {{ChartBody::Sun, "0"}, {ChartBody::Moon, "30"}}));
  chart.layers.push_back(layer(0, 0, LayerMode::Auto));
  EXPECT_TRUE(compute_aspects(chart).empty());  // inherits major
  // The layer's list replaces the chart's list, so the semi-sextile at 30° comes back although the
  // chart still allows only major kinds.
  chart.layers[0].options.kinds = std::vector<AspectKind>(ALL_KINDS.begin(), ALL_KINDS.end());
  ASSERT_EQ(compute_aspects(chart).size(), 1u);  // the layer's own list wins
  EXPECT_EQ(compute_aspects(chart)[0].kind, AspectKind::SemiSextile);
}

TEST(ComputeAspects, PairingOnOneWheelAndAcrossTwo) {
  // Every body stands at 0°, so each permitted pair is a conjunction and the result shows the
  // pairing rules alone.
  ChartSpec chart;
  // Declared out of body order: pairs still follow ChartBody order.
  chart.wheels.push_back(wheel("A", {{ChartBody::Moon, "0"}, {ChartBody::Sun, "0"}, {ChartBody::Mars, "0"}}));
  chart.wheels.push_back(wheel("B", {{ChartBody::Sun, "0"}, {ChartBody::Lilith, "0"}}));
  chart.layers.push_back(layer(0, 0, LayerMode::Auto));
  chart.layers.push_back(layer(0, 1, LayerMode::Auto));
  const auto found = compute_aspects(chart);
  using B = ChartBody;
  // The first layer joins three bodies on one wheel, giving 3 pairs without repeats or self-pairs.
  // The second crosses 3 bodies with 2, giving 6, and there Sun with Sun is a real pair. Numbers
  // run on from one layer to the next: 0 to 2, then 3 to 8.
  const std::vector<AspectEntry> want = {
      {0, B::Sun, 0, B::Moon, 0, AspectKind::Conjunction},    {0, B::Sun, 0, B::Mars, 1, AspectKind::Conjunction},
      {0, B::Moon, 0, B::Mars, 2, AspectKind::Conjunction},   {0, B::Sun, 1, B::Sun, 3, AspectKind::Conjunction},
      {0, B::Sun, 1, B::Lilith, 4, AspectKind::Conjunction},  {0, B::Moon, 1, B::Sun, 5, AspectKind::Conjunction},
      {0, B::Moon, 1, B::Lilith, 6, AspectKind::Conjunction}, {0, B::Mars, 1, B::Sun, 7, AspectKind::Conjunction},
      {0, B::Mars, 1, B::Lilith, 8, AspectKind::Conjunction},
  };
  EXPECT_EQ(found, want);
}

TEST(ComputeAspects, ManualLinesFilteredAndNumberingAfterAllManualLines) {
  ChartSpec chart;
  chart.wheels.push_back(wheel("A", {{ChartBody::Sun, "0"}, {ChartBody::Moon, "30"}, {ChartBody::Mars, "150"}}));
  chart.wheels.push_back(wheel("B", {{ChartBody::Sun, "0"}}));
  using B = ChartBody;
  // The major list belongs to this layer alone. The automatic layer below has no list, and neither
  // does the chart, so it may still find minor kinds.
  AspectLayer manual = layer(0, 0, std::nullopt);
  manual.options.kinds = std::vector<AspectKind>(MAJOR_KINDS.begin(), MAJOR_KINDS.end());
  manual.lines = {{0, B::Sun, 0, B::Moon, 0, AspectKind::SemiSextile},  // dropped: not major
                  {0, B::Moon, 0, B::Mars, 1, AspectKind::Trine}};
  AspectLayer off = layer(1, 1, LayerMode::Off);
  off.lines = {{1, B::Sun, 1, B::Sun, 2, AspectKind::Conjunction}};  // never drawn, still counted
  AspectLayer automatic = layer(0, 1, LayerMode::Auto);
  chart.layers = {manual, off, automatic};
  const std::vector<AspectEntry> want = {
      {0, B::Moon, 0, B::Mars, 1, AspectKind::Trine},
      {0, B::Sun, 1, B::Sun, 3, AspectKind::Conjunction},
      {0, B::Moon, 1, B::Sun, 4, AspectKind::SemiSextile},
      {0, B::Mars, 1, B::Sun, 5, AspectKind::Quincunx},
  };
  EXPECT_EQ(compute_aspects(chart), want);
}

TEST(CheckManualAspect, MismatchTexts) {
  // The orb text goes through orb_for_kind, so mismatches carry the normalised form. The result's
  // error() may be read only after a failed check, so the cases that use it must lie outside their
  // orb.
  const auto mismatch = [](std::string_view a, std::string_view b, AspectKind kind, std::string orb_text) {
    AspectOptions layer_options;
    layer_options.orbs[kind] = std::move(orb_text);
    const ResolvedOrb orb = orb_for_kind(kind, {}, layer_options);
    return check_manual_aspect(degrees_lon(a), degrees_lon(b), kind, orb);
  };
  // The text is rounded but the decision is not: 95.004 prints as "95", and its exact deviation of
  // 5.004 is what exceeds 3.
  EXPECT_EQ(mismatch("0", "95.004", AspectKind::Square, "3").error(), (AspectMismatch{"95", "3"}));
  EXPECT_EQ(mismatch("0", "123.456", AspectKind::Conjunction, "0").error(), (AspectMismatch{"123.46", "0"}));
  EXPECT_EQ(mismatch("10", "100", AspectKind::Conjunction, "05.50").error(), (AspectMismatch{"90", "5.5"}));
  EXPECT_EQ(mismatch("0", "5.5", AspectKind::Opposition, "1").error(), (AspectMismatch{"5.5", "1"}));
  EXPECT_EQ(mismatch("1", "358", AspectKind::Trine, "1").error(), (AspectMismatch{"3", "1"}));
  // 179.999 rounds to 180.00 at hundredths, and the empty fraction is then dropped.
  EXPECT_EQ(mismatch("0", "179.999", AspectKind::Conjunction, "1").error(), (AspectMismatch{"180", "1"}));
  EXPECT_TRUE(mismatch("0", "93", AspectKind::Square, "3").has_value());
}

// The automatic search agrees with the manual check (digit lists) on random positions
// near the orb edges, with short and long fractions.
TEST(ComputeAspects, AgreesWithManualCheckNearOrbEdges) {
  // A fixed seed makes a failing case repeat on the next run with the same library.
  std::mt19937 rng(99);
  // Gives 0 to n − 1. n must be at least 1, because n − 1 would wrap round for an unsigned zero.
  const auto pick = [&](std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(rng); };
  const auto digits = [&](std::size_t n) {
    std::string t;
    for (std::size_t i = 0; i < n; ++i) t += static_cast<char>('0' + pick(10));
    return t;
  };
  for (int i = 0; i < 2000; ++i) {
    const AspectKind kind = ALL_KINDS[pick(7)];
    std::string orb = std::to_string(pick(15));
    if (pick(2)) orb.append(1, '.').append(digits(1 + pick(3)));  // not "." + …: g++ 12 -O3 -Wrestrict false report
    AspectOptions options = orbs({{kind, orb}}, std::vector{kind});
    // Five or 32 fraction digits fall on either side of the 28-digit limit. The length for b is
    // drawn separately, so short and long fractions also meet in one pair.
    const std::string a = std::to_string(pick(360)) + "." + digits(pick(2) ? 5 : 32);
    // b near a + angle ± orb, with a long or short fraction
    const int edge = static_cast<int>(kind_angle(kind)) + (pick(2) ? 1 : -1) * std::stoi(orb) + static_cast<int>(pick(3)) - 1;
    // The offset can be negative, and % keeps the sign in C++. With a at 5 and an offset of −15,
    // −10 % 360 is −10; adding 360 and reducing again gives 350.
    const int b_whole = ((std::stoi(a) + edge) % 360 + 360) % 360;
    const std::string b = std::to_string(b_whole) + "." + digits(pick(2) ? 6 : 31);
    const ResolvedOrb resolved = orb_for_kind(kind, {}, options);
    const bool manual = check_manual_aspect(degrees_lon(a), degrees_lon(b), kind, resolved).has_value();
    // Only acceptance is compared. The options list a single kind, so a found aspect can be of no
    // other kind than the one checked manually.
    EXPECT_EQ(pair_kind(a, b, options).has_value(), manual) << a << " " << b << " " << kind_name(kind) << " " << orb;
  }
}

// --- validate_aspect_layers -------------------------------------------------------------

ChartSpec two_wheel_chart() {
  // Wheel B has no Moon and neither wheel has Mars or Venus, which supplies the unresolved ends.
  // The Moon at 95.004 makes its square with the Sun pass or fail according to the orb a case
  // sets.
  ChartSpec chart;
  chart.wheels.push_back(wheel("A", {{ChartBody::Sun, "0"}, {ChartBody::Moon, "95.004"}}));
  chart.wheels.push_back(wheel("B", {{ChartBody::Sun, "0"}}));
  return chart;
}

// Success becomes the text "<ok>", so passing and failing cases fit the same string comparison.
std::string validation_error(const ChartSpec& chart) {
  const auto got = validate_aspect_layers(chart);
  return got ? std::string("<ok>") : got.error().message;
}

TEST(ValidateAspectLayers, FirstFaultBecomesTheRenderError) {
  using B = ChartBody;
  const AspectEntry sun_moon{0, B::Sun, 0, B::Moon, 0, AspectKind::Square};
  struct Case {
    std::vector<AspectLayer> layers;
    std::string want;
  };
  std::vector<Case> cases;
  {
    // The deviation is 95.004 − 90 = 5.004, exactly the orb, so the line passes.
    AspectLayer l = layer(0, 0, std::nullopt, orbs({{AspectKind::Square, "5.004"}}));
    l.lines = {sun_moon};
    cases.push_back({{l}, "<ok>"});
  }
  // Layers (0, 1) and (1, 0) join the same two wheels, so they clash even though their modes
  // differ.
  cases.push_back({{layer(0, 1, std::nullopt), layer(1, 0, LayerMode::Auto)}, "duplicate aspect layer"});
  cases.push_back({{layer(0, 0, std::nullopt), layer(0, 0, std::nullopt)}, "duplicate aspect layer"});
  {
    AspectLayer l = layer(0, 1, std::nullopt);
    // Both Suns are placed and 0° apart, so the reversed wheel order is the only thing wrong with
    // this line.
    l.lines = {{1, B::Sun, 0, B::Sun, 0, AspectKind::Conjunction}};
    cases.push_back({{l}, "aspect endpoints must follow layer wheel order"});
  }
  {
    AspectLayer l = layer(0, 1, std::nullopt);
    // Both bodies are missing, and the error names the first end. This message uses the body's
    // short code and the wheel's index, not their names.
    l.lines = {{0, B::Mars, 1, B::Venus, 0, AspectKind::Conjunction}};
    cases.push_back({{l}, "unresolved aspect endpoint 'MAR' on wheel 0"});
  }
  {
    AspectLayer l = layer(0, 1, std::nullopt);
    l.lines = {{0, B::Sun, 1, B::Moon, 0, AspectKind::Conjunction}};
    cases.push_back({{l}, "unresolved aspect endpoint 'LUN' on wheel 1"});
  }
  {
    AspectLayer l = layer(0, 0, LayerMode::Auto);
    // Mars is not placed either, yet the mode fault is the one reported, so it has to be met
    // first.
    l.lines = {{0, B::Mars, 0, B::Sun, 0, AspectKind::Conjunction}};
    cases.push_back({{l}, "manual aspects are forbidden in automatic mode"});
  }
  {
    AspectLayer l = layer(0, 0, std::nullopt);
    // A body is 0° from itself and would pass as a conjunction, so the orb check cannot catch this
    // line.
    l.lines = {{0, B::Sun, 0, B::Sun, 0, AspectKind::Conjunction}};
    cases.push_back({{l}, "both endpoints refer to the same Sun"});
  }
  {
    // The orb of 10 lets the first line pass. The second is the same pair reversed with another
    // kind; at 95.004 it is also out of orb for a trine, so the duplicate must be found before the
    // angle is judged.
    AspectLayer l = layer(0, 0, std::nullopt, orbs({{AspectKind::Square, "10"}}));
    l.lines = {sun_moon, {0, B::Moon, 0, B::Sun, 1, AspectKind::Trine}};
    cases.push_back({{l}, "duplicate aspect between Moon and Sun"});
  }
  {
    // An Off layer is never drawn, but its lines are still checked: 5.004 exceeds 3.
    AspectLayer l = layer(0, 0, LayerMode::Off, orbs({{AspectKind::Square, "3"}}));
    l.lines = {sun_moon};
    cases.push_back({{l}, "Sun and Moon are 95\u00B0 apart, expected 90\u00B0 \u00B1 3\u00B0"});
  }
  for (const Case& c : cases) {
    // Each case gets a fresh chart, so no layers carry over from the one before.
    ChartSpec chart = two_wheel_chart();
    chart.layers = c.layers;
    EXPECT_EQ(validation_error(chart), c.want);
  }
}

TEST(ResolveLineEndpoint, ReportsTheMissingBodyWithTheWheelName) {
  const ChartSpec chart = two_wheel_chart();
  std::vector<BuilderError> faults;
  // A body that is found adds no fault, which is why one fault is expected after both calls.
  EXPECT_NE(resolve_line_endpoint(chart, 0, ChartBody::Moon, PathField::From, 7, faults), nullptr);
  EXPECT_EQ(resolve_line_endpoint(chart, 1, ChartBody::Moon, PathField::To, 7, faults), nullptr);
  // This check is fatal because the lines below read faults[0], which must exist.
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(fmt_builder_error(faults[0]), "chart 'B': Moon is not placed");
  EXPECT_EQ(faults[0].field.field, PathField::To);
  EXPECT_EQ(faults[0].span, 7u);
}

}  // namespace
}  // namespace tellavor::chart
