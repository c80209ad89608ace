// Declarations of the chart builder checked one by one: names, orbs, colours, chart ids,
// wheels, layers, settings and the order checks of house cusps.
#include "chart/builder/builder.hpp"

#include <gtest/gtest.h>

#include "chart/testing/builder_faults.hpp"
#include "chart/testing/exact_values.hpp"

namespace tellavor::chart {
namespace {

using fixtures::degrees_lon;
using fixtures::faults;
using fixtures::texts;

using Strings = std::vector<std::string>;

// One lookup serves full names and three-letter codes, so "LUN" and "moon" both give Moon. The
// whole text has to match: "Su" and "Mercur" are mere prefixes and "sun " is not trimmed. Unicode
// case folding maps the long s to s, but ASCII folding leaves it alone, so that row must find
// nothing.
TEST(BodyByName, NamesAndCodesAsciiCaseOnly) {
  struct Case {
    std::string_view text;
    std::optional<ChartBody> want;
  };
  const Case cases[] = {
      {"sun", ChartBody::Sun},        {"SUN", ChartBody::Sun},          {"Sun", ChartBody::Sun},
      {"sUn", ChartBody::Sun},        {"LUN", ChartBody::Moon},         {"moon", ChartBody::Moon},
      {"nod", ChartBody::NorthNode},  {"southnode", ChartBody::SouthNode}, {"LIL", ChartBody::Lilith},
      {"Luna", std::nullopt},         {"", std::nullopt},               {"Su", std::nullopt},
      {"\xC5\xBFun", std::nullopt} /* long s */, {"sun ", std::nullopt},
      {"Mercur", std::nullopt},       {"MERCURY", ChartBody::Mercury},
  };
  // The rows share this one line, so the text is printed to tell which row failed.
  for (const Case& c : cases) EXPECT_EQ(body_by_name(c.text), c.want) << c.text;
}

// Reserved words are compared as whole ids, not as prefixes: "Asc" and "r" are refused while
// "Asc2" and "r2" pass. The Kelvin sign becomes k under Unicode lower-casing, yet it is no ASCII
// letter and is refused like the accented "caf\xC3\xA9".
TEST(CheckChartId, LettersDigitsUnderscoreNotReserved) {
  const std::string_view accepted[] = {"a1", "A1", "r2", "Asc2", "natal", "X_y", "b"};
  const std::string_view refused[] = {
      "Asc", "R", "r", "ink", "INK", "Tellavor", "_x", "1a", "a-b", "", "a b",
      "\xE2\x84\xAA" /* Kelvin sign */, "caf\xC3\xA9", "settings", "ON", "as"};
  for (auto id : accepted) EXPECT_TRUE(check_chart_id(id).has_value()) << id;
  for (auto id : refused) {
    const auto got = check_chart_id(id);
    // Reading error() from a result that holds a value is undefined, so the test has to stop here
    // rather than carry on. The id is then compared with the caller's own spelling, so "INK" must
    // come back as "INK".
    ASSERT_FALSE(got.has_value()) << id;
    EXPECT_EQ(got.error().id, id);
  }
  // The length pins the word list: 36 words with 173 letters and 35 single spaces make 208. The
  // list is joined from adjacent literals, so losing the space at the end of one would fuse two
  // words, such as "node" and "mean", and unreserve both.
  EXPECT_EQ(RESERVED_WORDS.size(), 208u);
}

// The limit is inclusive and applies to the value, not the spelling: "15.000" passes and "15.0001"
// does not. Leading zeros are accepted, but a sign, an exponent, a space or a point without digits
// on both sides is refused. The fourteen-digit number must be refused as too large even though it
// exceeds a 32-bit range.
TEST(CheckOrb, DecimalDegreesUpToFifteen) {
  const std::string_view accepted[] = {"0", "7.5", "007", "15", "15.000", "14.9999", "0.0"};
  const std::string_view refused[] = {"15.5",  "16",  "-1", "+3", "3.",   ".5", "1e1", "15.0001",
                                      "",      " 3",  "3 ", "99999999999999", "1.2.3", "0x5"};
  for (auto t : accepted) EXPECT_TRUE(check_orb(t).has_value()) << t;
  for (auto t : refused) EXPECT_FALSE(check_orb(t).has_value()) << t;
}

TEST(IsHexColour, HashAndSixHexDigits) {
  EXPECT_TRUE(is_hex_colour("#12abEF"));
  EXPECT_TRUE(is_hex_colour("#000000"));
  EXPECT_FALSE(is_hex_colour("#12abE"));
  // This text has the required seven characters but no hash, so a check of length and digits alone
  // would not be enough.
  EXPECT_FALSE(is_hex_colour("12abEF0"));
  EXPECT_FALSE(is_hex_colour("#12abEG"));
  EXPECT_FALSE(is_hex_colour("#12abEF0"));
  EXPECT_FALSE(is_hex_colour(""));
}

TEST(DeclareWheel, DuplicateIdsCompareWithoutAsciiCase) {
  // The span given here locates the fault for a chart without wheels; the tests number their
  // declarations from other spans so that a fault can be traced to its call.
  ChartBuilder b(0);
  b.declare_wheel("a1", std::nullopt, 1);
  b.declare_wheel("A1", std::nullopt, 2);
  // The builder is handed over here, so anything a test wants to read from b must be read before
  // this line.
  const auto f = faults(std::move(b));
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(fmt_builder_error(f[0]), "duplicate chart 'A1'");
  EXPECT_EQ(f[0].span, 2u);
  EXPECT_EQ(f[0].field, (FieldRef{PathField::Id, 0}));
  const auto& dup = std::get<fault::Duplicate>(f[0].kind);
  // The fault itself sits at the second declaration, span 2, and points back to the one that took
  // the id first, span 1.
  EXPECT_EQ(dup.first_span, 1u);
  EXPECT_EQ(dup.first_field, (FieldRef{PathField::Id, 0}));
}

// A default letter follows from the wheel's position, not from how many wheels lack an id: the
// only unnamed wheel here has index 1 and so becomes B. That letter is entered in the same id
// table as explicit ids, so it meets "b" without regard to case.
TEST(DeclareWheel, DefaultNameCollidesWithAnExplicitId) {
  ChartBuilder b(0);
  b.declare_wheel("b", std::nullopt, 1);
  b.declare_wheel(std::nullopt, std::nullopt, 2);  // default name B
  const auto f = faults(std::move(b));
  EXPECT_EQ(texts(f), (Strings{"duplicate chart 'B'"}));
  EXPECT_EQ(std::get<fault::Duplicate>(f[0].kind).first_span, 1u);
}

TEST(DeclareWheel, FourDefaultNamesThenAFifthUnnamedWheel) {
  ChartBuilder b(0);
  for (Span s = 1; s <= 4; ++s) b.declare_wheel(std::nullopt, std::nullopt, s);
  // Index 0 gives A and index 3 gives D.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(b.wheel(i).spec().name, std::string(1, static_cast<char>('A' + i)));
  // Past the fourth wheel there is no letter left to assign. The wheel is still added, with the
  // fallback name "A", but that name is not entered as an id: no duplicate is raised, and a
  // reference to "A" keeps leading to wheel 0.
  b.declare_wheel(std::nullopt, std::nullopt, 5);
  b.declare_wheel("F", std::nullopt, 6);
  EXPECT_EQ(b.wheel(4).spec().name, "A");
  // "A" still names the first wheel.
  LayerBuilder& layer = b.declare_layer("A", std::nullopt, 7);
  EXPECT_TRUE(layer.resolved());
  EXPECT_EQ(layer.wheel_a(), 0u);
  const auto f = faults(std::move(b));
  // Each wheel beyond the fourth raises the same two faults, the first pair at span 5 and the
  // second at span 6. The sixth wheel draws the naming fault although it has the id "F", so that
  // fault concerns the chart as a whole and not just the wheel being declared.
  EXPECT_EQ(texts(f), (Strings{"at most four wheels are allowed", "multiple wheels require explicit names",
                               "at most four wheels are allowed", "multiple wheels require explicit names"}));
  EXPECT_EQ(f[0].span, 5u);
  EXPECT_EQ(f[3].span, 6u);
}

TEST(DeclareWheel, AfterALayerAndWithAnInvalidId) {
  ChartBuilder b(0);
  b.declare_wheel("x", std::nullopt, 1);
  b.declare_layer("x", std::nullopt, 2);
  // One call raises two faults: the wheel comes after a layer, and "1y" starts with a digit.
  // Neither stops the declaration, so wheel 1 exists afterwards and content can still be declared
  // on it. With its id refused it carries the fallback name "A", although an unnamed wheel at
  // index 1 would be called B.
  b.declare_wheel("1y", std::nullopt, 3);
  EXPECT_EQ(b.wheel(1).spec().name, "A");
  const auto f = faults(std::move(b));
  EXPECT_EQ(texts(f), (Strings{"declare wheels before aspect layers", "invalid chart name '1y'"}));
  EXPECT_EQ(f[1].field, (FieldRef{PathField::Id, 0}));
}

// A layer is identified by its pair of wheels, whatever the case or order of the ids. Every
// declaration hands back a layer, and resolved() tells whether its references could be used, so
// callers can go on declaring content after a fault.
TEST(DeclareLayer, ReferencesAndDuplicatePairs) {
  ChartBuilder b(0);
  b.declare_wheel(std::nullopt, std::nullopt, 1);  // A
  b.declare_wheel(std::nullopt, std::nullopt, 2);  // B
  EXPECT_TRUE(b.declare_layer("A", std::nullopt, 10).resolved());
  // "a" leads to the same wheel as "A", which makes this the pair (0, 0) a second time.
  EXPECT_FALSE(b.declare_layer("a", std::nullopt, 11).resolved());
  EXPECT_TRUE(b.declare_layer("A", "b", 12).resolved());
  // Wheels 1 and 0 count as the pair (0, 1) declared just before, so swapping the sides does not
  // make a new comparison.
  EXPECT_FALSE(b.declare_layer("B", "A", 13).resolved());
  EXPECT_FALSE(b.declare_layer("b", "B", 14).resolved());
  // Both references are checked even when the first one fails, so this call adds two faults. "Z"
  // is a well-formed id that no wheel has; "ink" is a reserved word and is refused as an id before
  // any lookup.
  EXPECT_FALSE(b.declare_layer("Z", "ink", 15).resolved());
  const auto f = faults(std::move(b));
  EXPECT_EQ(texts(f), (Strings{"duplicate comparison for A and A", "duplicate comparison for A and B",
                               "both sides refer to chart 'B'", "unknown chart 'Z'", "invalid chart name 'ink'"}));
  EXPECT_EQ(std::get<fault::Duplicate>(f[1].kind).first_span, 12u);
  EXPECT_EQ(f[2].field.field, PathField::Second);
  EXPECT_EQ(f[3].field.field, PathField::First);
  EXPECT_EQ(f[4].field.field, PathField::Second);
}

// What counts as a repeat depends on the setting's key. Visibility is keyed by item, so Houses
// does not clash with McIc, and an orb is keyed by its aspect kind, with the default orb as a key
// of its own. The thirteen settings therefore raise five faults, at spans 2, 6, 9, 11 and 13.
TEST(ChartSettings, DuplicatesReplaceAndReport) {
  ChartBuilder b(0);
  b.apply_chart_setting(setting::Title{"One"}, 1);
  b.apply_chart_setting(setting::Title{"Two"}, 2);
  b.apply_chart_setting(setting::Theme{"CLASSIC"}, 3);
  b.apply_chart_setting(setting::Canvas{"0600"}, 4);
  b.apply_chart_setting(setting::Display{Visibility::McIc, true}, 5);
  b.apply_chart_setting(setting::Display{Visibility::McIc, false}, 6);
  b.apply_chart_setting(setting::Display{Visibility::Houses, false}, 7);
  b.apply_chart_setting(option::Orb{std::nullopt, "5"}, 8);
  b.apply_chart_setting(option::Orb{std::nullopt, "6"}, 9);
  b.apply_chart_setting(option::Orb{AspectKind::Trine, "6"}, 10);
  b.apply_chart_setting(option::Orb{AspectKind::Trine, "7"}, 11);
  b.apply_chart_setting(option::Kinds{selection::Major{}}, 12);
  b.apply_chart_setting(option::Kinds{selection::All{}}, 13);
  // A wheel is needed so that the missing-wheel fault does not join the list.
  b.declare_wheel(std::nullopt, std::nullopt, 14);
  const auto f = faults(std::move(b));
  EXPECT_EQ(texts(f), (Strings{"duplicate setting Title", "duplicate visibility setting for McIc",
                               "duplicate default orb", "duplicate orb for Trine", "duplicate setting Kinds"}));
  EXPECT_EQ(std::get<fault::Duplicate>(f[0].kind).first_span, 1u);
  EXPECT_EQ(f[0].span, 2u);
  EXPECT_EQ(f[0].field.field, PathField::Whole);
}

// Some texts are normalised on the way in: the theme is lower-cased and the canvas loses its
// leading zero, while the orb keeps its text as given.
TEST(ChartSettings, ValuesAreStored) {
  ChartBuilder b(0);
  b.apply_chart_setting(setting::Theme{"CLASSIC"}, 1);
  b.apply_chart_setting(setting::Canvas{"0600"}, 2);
  b.apply_chart_setting(setting::Display{Visibility::Labels, false}, 3);
  b.apply_chart_setting(option::Orb{AspectKind::Trine, "6.5"}, 4);
  b.apply_chart_setting(option::Kinds{selection::Major{}}, 5);
  b.apply_chart_setting(setting::Orient{orient::Aries{}}, 6);
  b.declare_wheel(std::nullopt, std::string("Natal"), 7);
  auto built = build_chart(std::move(b));
  ASSERT_TRUE(built.has_value());
  EXPECT_EQ(built->theme, "classic");
  EXPECT_EQ(built->canvas, "600");
  EXPECT_EQ(built->visibility[Visibility::Labels], false);
  // An item that was not declared stays empty, which is different from Labels above, where false
  // was set explicitly.
  EXPECT_FALSE(built->visibility[Visibility::Houses].has_value());
  EXPECT_EQ(built->options.orbs.at(AspectKind::Trine), "6.5");
  // The major selection is stored as the written-out list of kinds, in the order of MAJOR_KINDS.
  EXPECT_EQ(built->options.kinds, (std::vector<AspectKind>(MAJOR_KINDS.begin(), MAJOR_KINDS.end())));
  EXPECT_EQ(built->orientation, ChartOrientation::aries());
  // No chart title was set, so the display title comes from the title of the single wheel.
  EXPECT_EQ(built->display_title, "Natal");
}

// Each row must raise exactly one fault. An id that is a reserved word, for example, is reported
// as invalid and not also as unknown. Refused themes are quoted in the caller's spelling,
// including bytes outside ASCII, and a canvas of zeros alone is refused because its value is not
// positive.
TEST(ChartSettings, RefusedValues) {
  struct Case {
    ChartSetting setting;
    std::string text;
    PathField field;
  };
  const Case cases[] = {
      {setting::Theme{"Sepia"}, "unknown theme 'Sepia'", PathField::Value},
      {setting::Theme{"\xC3\x8Dnk"}, "unknown theme '\xC3\x8Dnk'", PathField::Value},
      {setting::Canvas{""}, "canvas must be a positive integer", PathField::Value},
      {setting::Canvas{"000"}, "canvas must be a positive integer", PathField::Value},
      {setting::Canvas{"6e2"}, "canvas must be a positive integer", PathField::Value},
      {setting::Orient{orient::AscOf{"asc"}}, "invalid chart name 'asc'", PathField::Id},
      {option::Orb{AspectKind::Square, "15.5"}, "orb must be between 0 and 15 degrees inclusive", PathField::Value},
      {option::Kinds{selection::List{}}, "at least one aspect kind is required", PathField::Value},
  };
  for (const Case& c : cases) {
    // A fresh builder for each row keeps one row's fault or registered key from affecting the
    // next.
    ChartBuilder b(0);
    // Span 9 differs from the wheel's span 1, so the last check proves that the fault belongs to
    // the setting.
    b.apply_chart_setting(c.setting, 9);
    b.declare_wheel(std::nullopt, std::nullopt, 1);
    const auto f = faults(std::move(b));
    ASSERT_EQ(f.size(), 1u) << c.text;
    EXPECT_EQ(fmt_builder_error(f[0]), c.text);
    EXPECT_EQ(f[0].field.field, c.field) << c.text;
    EXPECT_EQ(f[0].span, 9u);
  }
}

// Both Trines come from the same call and so share span 4; only the index fields, 2 for the repeat
// and 0 for the first, tell them apart. The kept kinds stay in the caller's order.
TEST(SetAspectOption, KindsListSkipsRepeatsWithTheirFirstIndex) {
  Diagnostics d;
  AspectOptions options;
  set_aspect_option(d, options,
                    option::Kinds{selection::List{{AspectKind::Trine, AspectKind::Square, AspectKind::Trine}}}, 4);
  EXPECT_EQ(options.kinds, (std::vector<AspectKind>{AspectKind::Trine, AspectKind::Square}));
  ASSERT_EQ(d.errors.size(), 1u);
  EXPECT_EQ(fmt_builder_error(d.errors[0]), "duplicate aspect kind Trine");
  EXPECT_EQ(d.errors[0].field, (FieldRef{PathField::Index, 2}));
  const auto& dup = std::get<fault::Duplicate>(d.errors[0].kind);
  EXPECT_EQ(dup.first_span, 4u);
  EXPECT_EQ(dup.first_field, (FieldRef{PathField::Index, 0}));
}

TEST(SetAspectOption, DuplicateCheckComesBeforeTheRangeCheck) {
  Diagnostics d;
  AspectOptions options;
  set_aspect_option(d, options, option::Orb{AspectKind::Trine, "5"}, 1);
  // A single call can raise both faults: the key Trine is already registered, and 16 is above the
  // limit. The check goes on after the duplicate because a repeated setting within the range would
  // replace the old one.
  set_aspect_option(d, options, option::Orb{AspectKind::Trine, "16"}, 2);
  EXPECT_EQ(texts(d.errors), (Strings{"duplicate orb for Trine", "orb must be between 0 and 15 degrees inclusive"}));
  // check_orb knows nothing of aspect kinds, so the kind in this fault has to be filled in by
  // set_aspect_option.
  EXPECT_EQ(std::get<fault::OrbOutOfRange>(d.errors[1].kind).kind, AspectKind::Trine);
  EXPECT_EQ(options.orbs.at(AspectKind::Trine), "5");  // the refused text is not stored
  set_aspect_option(d, options, option::Kinds{selection::List{}}, 3);
  EXPECT_EQ(options.kinds, std::vector<AspectKind>{});  // an empty list is still stored
}

// The refused accent still registers its key. The valid accent at span 3 is therefore reported as
// a duplicate of span 2, yet it is stored, as is the second visibility value for Angles.
TEST(WheelProperties, AccentChecksAndDuplicates) {
  ChartBuilder b(0);
  b.declare_wheel("n", std::nullopt, 1);
  WheelBuilder& w = b.wheel(0);
  w.set_wheel_property(property::Accent{"#12abE"}, 2);
  w.set_wheel_property(property::Accent{"#12abEF"}, 3);
  w.set_wheel_property(property::Node{false}, 4);
  w.set_wheel_property(property::Lilith{true}, 5);
  w.set_wheel_property(property::Display{Visibility::Angles, true}, 6);
  w.set_wheel_property(property::Display{Visibility::Angles, false}, 7);
  EXPECT_EQ(w.spec().accent, "#12abEF");
  EXPECT_EQ(w.spec().node, "mean");
  EXPECT_EQ(w.spec().lilith, "osculating");
  EXPECT_EQ(w.spec().visibility[Visibility::Angles], false);
  const auto f = faults(std::move(b));
  // Faults raised on a wheel carry its name, which gives the prefix; the wheel declared as "n"
  // appears there as 'N'.
  EXPECT_EQ(texts(f), (Strings{"chart 'N': ring colour requires six hexadecimal digits after a hash",
                               "chart 'N': duplicate setting Accent",
                               "chart 'N': duplicate visibility setting for Angles"}));
  EXPECT_EQ(std::get<fault::Duplicate>(f[1].kind).first_span, 2u);
}

// Repeats work differently here than for settings: the first placement stays and the later one is
// refused. The retrograde flag on an angle or a house raises a fault, but the point itself is
// still taken.
TEST(PlacePoint, BodiesAnglesAndRetrograde) {
  ChartBuilder b(0);
  b.declare_wheel(std::nullopt, std::nullopt, 1);
  WheelBuilder& w = b.wheel(0);
  w.place_point(BodyPoint{ChartBody::Moon}, degrees_lon("10"), true, 2);
  w.place_point(BodyPoint{ChartBody::Sun}, degrees_lon("20"), false, 3);
  w.place_point(BodyPoint{ChartBody::Moon}, degrees_lon("30"), false, 4);
  w.place_point(BodyPoint{ChartBody::Mars}, std::nullopt, false, 5);  // nothing happens
  // This is no duplicate, because the call without a longitude left Mars undeclared.
  w.place_point(BodyPoint{ChartBody::Mars}, degrees_lon("40"), false, 6);
  w.place_point(AnglePoint{ChartAngle::Asc}, degrees_lon("5"), true, 7);
  w.place_point(AnglePoint{ChartAngle::Asc}, degrees_lon("6"), false, 8);
  w.place_point(HousePoint{3}, degrees_lon("6"), true, 9);
  ASSERT_EQ(w.spec().placements.size(), 3u);
  EXPECT_EQ(w.spec().placements[0].body, ChartBody::Moon);
  EXPECT_TRUE(w.spec().placements[0].retrograde);
  EXPECT_EQ(w.spec().placements[0].longitude, degrees_lon("10"));  // the duplicate is dropped
  // The index counts stored placements and not calls: Moon is 0, Sun is 1 and Mars is 2, although
  // Mars arrived in the fifth call.
  EXPECT_EQ(w.spec().placements[2].index, 2u);
  EXPECT_EQ(w.spec().asc, degrees_lon("5"));  // a retrograde ascendant is still stored
  const auto f = faults(std::move(b));
  // Declaring a single house obliges the wheel to have cusps 1 to 6. House 3 counts as present
  // despite its retrograde fault, so the other five are listed, at the span of the latest house.
  EXPECT_EQ(texts(f), (Strings{"chart 'A': duplicate placement for Moon", "chart 'A': only bodies can be retrograde",
                               "chart 'A': duplicate Asc", "chart 'A': only bodies can be retrograde",
                               "chart 'A': missing house cusps [1, 2, 4, 5, 6]"}));
  EXPECT_EQ(std::get<fault::Duplicate>(f[0].kind).first_span, 2u);
  EXPECT_EQ(f[1].field.field, PathField::Retrograde);
  EXPECT_EQ(f[4].span, 9u);
}

// Houses declared in order with these cusps (degree texts; "" for no longitude).
std::vector<BuilderError> house_faults(const std::vector<std::pair<int, std::string_view>>& houses,
                                       bool complete = false) {
  // Each house gets the next span, starting at 1, in the order of the list. The wheel has no id
  // and is therefore called A in the expected texts.
  ChartBuilder b(0);
  b.declare_wheel(std::nullopt, std::nullopt, 0);
  Span span = 1;
  for (const auto& [n, lon] : houses) {
    std::optional<Longitude> l;
    if (!lon.empty()) l = degrees_lon(lon);
    b.wheel(0).place_point(HousePoint{static_cast<std::uint8_t>(n)}, l, false, span++);
  }
  auto built = build_chart(std::move(b));
  // The helper checks the outcome itself: by default the build has to fail, and callers that
  // expect success pass true and can ignore the returned list.
  EXPECT_EQ(built.has_value(), complete);
  return built ? std::vector<BuilderError>{} : built.error();
}

// Cusps 1 to 6 have to be declared in ascending order and advance through the zodiac from cusp 1,
// staying less than 180° ahead of it, where house 7 begins. Distances wrap at 360°: from 350° to
// 170° is 170 - 350 + 360 = 180, which is already too far.
TEST(PlaceHouse, CuspOrder) {
  struct Case {
    std::vector<std::pair<int, std::string_view>> houses;
    Strings want;
  };
  // A few rows show how the checks interact. House 3 after house 4 is not also listed as missing,
  // since it was declared. Cusp 3 at 10° coincides with cusp 1, so the comparison reaches beyond
  // the neighbour at 100°. The second house 2, at 30°, is dropped, so cusp 3 at 30° does not
  // coincide with it. Houses 7 to 12 raise nothing themselves, but they do make cusps 1 to 6
  // required.
  const Case cases[] = {
      {{{1, "10"}, {2, "40"}, {4, "60"}, {3, "50"}, {5, "70"}, {6, "80"}},
       {"chart 'A': house 3 declared after house 4"}},
      {{{1, "10"}, {2, "10"}, {3, "50"}, {4, "60"}, {5, "70"}, {6, "80"}},
       {"chart 'A': house cusps 2 and 1 coincide"}},
      {{{1, "10"}, {2, "100"}, {3, "10"}, {4, "160"}, {5, "170"}, {6, "180"}},
       {"chart 'A': house cusps 3 and 1 coincide"}},
      {{{1, "10"}, {2, "40"}, {3, "30"}, {4, "20"}, {5, "70"}, {6, "80"}},
       {"chart 'A': house 3 does not follow house 2 in zodiac order"}},  // cusp 4 raises nothing more
      {{{1, "10"}, {2, "40"}, {3, "60"}, {4, "100"}, {5, "150"}, {6, "190"}},
       {"chart 'A': house 6 must precede house 7"}},  // exactly 180° past cusp 1
      {{{1, "350"}, {2, "20"}, {3, "50"}, {4, "80"}, {5, "110"}, {6, "170"}},
       {"chart 'A': house 6 must precede house 7"}},  // exactly 180° across the wrap
      {{{1, "0"}, {2, "30"}, {3, "60"}, {4, "90"}, {5, "120"}, {6, "200"}},
       {"chart 'A': house 6 must precede house 7"}},
      {{{0, "10"}, {13, "10"}, {1, "10"}, {2, "20"}, {3, "30"}},
       {"chart 'A': invalid house number 0", "chart 'A': invalid house number 13",
        "chart 'A': missing house cusps [4, 5, 6]"}},
      {{{7, "1"}, {8, "1"}, {9, "1"}, {10, "1"}, {11, "1"}, {12, "1"}, {7, "1"}},
       {"chart 'A': missing house cusps [1, 2, 3, 4, 5, 6]"}},
      {{{1, "10"}, {2, "20"}, {2, "30"}, {3, "30"}, {4, "40"}, {5, "50"}, {6, "60"}},
       {"chart 'A': duplicate house 2"}},
  };
  // The complete list is compared, so a row also fails when an extra fault follows from the first
  // one.
  for (const Case& c : cases) EXPECT_EQ(texts(house_faults(c.houses)), c.want);
}

// In the first set cusp 2 lies 20 - 350 + 360 = 30° past cusp 1 although its number is smaller, so
// comparing plain degrees would wrongly refuse it.
TEST(PlaceHouse, AcceptedOrders) {
  // Wraps through 0° Aries; cusp 6 at 170° past cusp 1; houses 7 to 12 repeated freely.
  house_faults({{1, "350"}, {2, "20"}, {3, "50"}, {4, "80"}, {5, "110"}, {6, "160"}}, true);
  house_faults({{1, "10"}, {2, "20"}, {3, "30"}, {4, "40"}, {5, "50"}, {6, "179.99999"}}, true);
  house_faults({{1, "10"}, {2, "20"}, {3, "30"}, {4, "40"}, {5, "50"}, {6, "60"}, {7, "1"}, {7, "1"}}, true);
}

TEST(PlaceHouse, OutOfOrderCuspIsNotStored) {
  ChartBuilder b(0);
  b.declare_wheel(std::nullopt, std::nullopt, 0);
  WheelBuilder& w = b.wheel(0);
  w.place_point(HousePoint{1}, degrees_lon("10"), false, 1);
  w.place_point(HousePoint{2}, degrees_lon("40"), false, 2);
  w.place_point(HousePoint{4}, degrees_lon("60"), false, 3);
  w.place_point(HousePoint{3}, degrees_lon("50"), false, 4);
  // The pointer is set for houses 1 to 6 whether or not a cusp is stored; the optional behind it
  // gives the answer. House 4 was the last one stored when house 3 arrived.
  EXPECT_FALSE(w.stored_cusp(3)->has_value());
  EXPECT_TRUE(w.stored_cusp(4)->has_value());
  const auto f = faults(std::move(b));
  // Houses 5 and 6 are absent, so more than the order fault can be expected. That one was raised
  // during the declaration, ahead of the checks in build_chart, and so comes first.
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f[0].field.field, PathField::Whole);
  EXPECT_EQ(f[0].span, 4u);
}

}  // namespace
}  // namespace tellavor::chart
