// The English text of every builder fault kind and duplicate key, with and without the
// chart-name prefix.
#include "chart/builder/diagnostics.hpp"

#include <gtest/gtest.h>

namespace tellavor::chart {
namespace {

// The field and span are fixed at Whole and 0, so the cases differ only in kind and chart. Leaving
// out `chart` keeps the optional empty, which asks for the text without its prefix.
std::string text_of(BuilderErrorKind kind, std::optional<std::string> chart = std::nullopt) {
  return fmt_builder_error(BuilderError{FieldRef{}, std::move(chart), std::move(kind), 0});
}

// Wraps a key as a duplicate whose first declaration has span 0 and field Whole, so only the key
// varies between the duplicate cases.
fault::Duplicate dup(DuplicateKey key) { return fault::Duplicate{std::move(key), 0, FieldRef{}}; }

TEST(FmtBuilderError, EveryKind) {
  using namespace fault;
  namespace k = duplicate_key;
  // One default longitude serves as both cusps in the two cusp cases. Their expected texts name
  // house numbers only, so its value doesn't matter.
  const Longitude l;
  // The braces fill the fault structs in member order: HouseOutOfOrder{3, 4} is house 3 with
  // previous house 4. Not all data reaches the text: NotPlaced carries wheel 1 and OrbOutOfRange
  // carries Trine, yet neither is mentioned. The reverse holds for AngleOutOfOrb, where the
  // expected 90 degrees has no field of its own and must come from the kind, Square.
  const std::pair<BuilderErrorKind, std::string> cases[] = {
      {NoWheels{}, "at least one wheel is required"},
      {TooManyWheels{}, "at most four wheels are allowed"},
      {WheelNamesRequired{}, "multiple wheels require explicit names"},
      {WheelAfterLayer{}, "declare wheels before aspect layers"},
      {InvalidChartName{"1a"}, "invalid chart name '1a'"},
      {UnknownChart{"zz"}, "unknown chart 'zz'"},
      {SameChartTwice{"B"}, "both sides refer to chart 'B'"},
      {AscendantRequired{"A"}, "ascendant required for chart 'A'"},
      {UnknownTheme{"Sepia"}, "unknown theme 'Sepia'"},
      {InvalidCanvas{}, "canvas must be a positive integer"},
      {InvalidRingColour{}, "ring colour requires six hexadecimal digits after a hash"},
      {NoAspectKinds{}, "at least one aspect kind is required"},
      {OrbOutOfRange{AspectKind::Trine}, "orb must be between 0 and 15 degrees inclusive"},
      {InvalidHouseNumber{13}, "invalid house number 13"},
      {MissingHouseCusps{{4, 5, 6}}, "missing house cusps [4, 5, 6]"},
      {MissingHouseCusps{{2}}, "missing house cusps [2]"},
      {HouseOutOfOrder{3, 4}, "house 3 declared after house 4"},
      {CuspsCoincide{2, 1, l, l}, "house cusps 2 and 1 coincide"},
      {CuspNotInZodiacOrder{3, 2, l, l}, "house 3 does not follow house 2 in zodiac order"},
      {HouseSixAfterSeven{}, "house 6 must precede house 7"},
      {RetrogradeNotBody{k::AngleInWheel{ChartAngle::Asc}}, "only bodies can be retrograde"},
      {ManualInAutoMode{}, "manual aspects are forbidden in automatic mode"},
      {NotPlaced{1, ChartBody::NorthNode}, "NorthNode is not placed"},
      {SameEndpoint{0, ChartBody::Sun}, "both endpoints refer to the same Sun"},
      {AngleOutOfOrb{AspectKind::Square, 0, ChartBody::Sun, 0, ChartBody::Moon, "95", "3"},
       "Sun and Moon are 95\u00B0 apart, expected 90\u00B0 \u00B1 3\u00B0"},
      {dup(k::ChartName{"A1"}), "duplicate chart 'A1'"},
      {dup(k::WheelPair{"A", "B"}), "duplicate comparison for A and B"},
      {dup(k::Setting{SettingKey::display(Visibility::AscDsc)}), "duplicate visibility setting for AscDsc"},
      {dup(k::Setting{SettingKey::orb(std::nullopt)}), "duplicate default orb"},
      {dup(k::Setting{SettingKey::orb(AspectKind::Trine)}), "duplicate orb for Trine"},
      {dup(k::Setting{SettingKey::of(SettingKey::Tag::Title)}), "duplicate setting Title"},
      {dup(k::Setting{SettingKey::of(SettingKey::Tag::HouseSystem)}), "duplicate setting HouseSystem"},
      {dup(k::Setting{SettingKey::of(SettingKey::Tag::Kinds)}), "duplicate setting Kinds"},
      {dup(k::BodyInWheel{ChartBody::Lilith}), "duplicate placement for Lilith"},
      {dup(k::AngleInWheel{ChartAngle::Mc}), "duplicate Mc"},
      {dup(k::HouseInWheel{4}), "duplicate house 4"},
      {dup(k::AspectPair{0, ChartBody::Moon, 0, ChartBody::Sun}), "duplicate aspect between Moon and Sun"},
      {dup(k::KindInList{AspectKind::SemiSextile}), "duplicate aspect kind SemiSextile"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run shows every wrong text. `text_of`
  // takes its kind by value and moves from that copy, leaving the table intact.
  for (const auto& [kind, want] : cases) EXPECT_EQ(text_of(kind), want);
}

TEST(FmtBuilderError, ChartPrefix) {
  // A house key here, where the table above uses an angle key; the expected text is the same for
  // both.
  const fault::RetrogradeNotBody retro{duplicate_key::HouseInWheel{1}};
  // `retro` is copied into each call, so the same fault is formatted with and without the prefix.
  EXPECT_EQ(text_of(retro, "B"), "chart 'B': only bodies can be retrograde");
  EXPECT_EQ(text_of(retro), "only bodies can be retrograde");
}

// Tags follow the position in BuilderErrorKind, so inserting or moving an alternative renumbers
// those after it. The first and last kinds pin both ends, 0 and 24.
TEST(BuilderErrorTag, VariantIndexIsTheTag) {
  EXPECT_EQ(builder_error_tag(fault::Duplicate{}), 0);
  EXPECT_EQ(builder_error_tag(fault::TooManyWheels{}), 2);
  EXPECT_EQ(builder_error_tag(fault::OrbOutOfRange{}), 13);
  EXPECT_EQ(builder_error_tag(fault::NotPlaced{}), 22);
  EXPECT_EQ(builder_error_tag(fault::AngleOutOfOrb{}), 24);
}

TEST(SettingKeyOrder, TagThenPayload) {
  using T = SettingKey::Tag;
  EXPECT_LT(SettingKey::of(T::Title), SettingKey::of(T::Theme));
  // Two display keys share a tag, so the visibility item decides between them.
  EXPECT_LT(SettingKey::display(Visibility::Houses), SettingKey::display(Visibility::Labels));
  // Here the tags differ, so the display item no longer matters: even Labels, which sorts after
  // Houses, comes before Accent.
  EXPECT_LT(SettingKey::display(Visibility::Labels), SettingKey::of(T::Accent));
  // The default orb, the key without a kind, sorts ahead of Conjunction.
  EXPECT_LT(SettingKey::orb(std::nullopt), SettingKey::orb(AspectKind::Conjunction));
  EXPECT_LT(SettingKey::orb(AspectKind::Sextile), SettingKey::orb(AspectKind::Square));
}

}  // namespace
}  // namespace tellavor::chart
