// Value conversions: decimal text of doubles, aspect kinds from text, the two longitude
// forms with their exact values and faults, XML character checks, and path building.
#include "adapters/json/values.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>
#include <string>

#include "adapters/json/convert.hpp"
#include "chart/longitude.hpp"

namespace tellavor::document {
namespace {

using chart::AspectKind;

// The cases reach each layout: digits padded with zeros (1e21), a point among the digits (123.456)
// and zeros after "0." (1e-7). 359.99999999999994 is the largest double below 360, where one lost
// digit would read back as another value.
TEST(NumberText, Forms) {
  const std::pair<double, std::string> cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {5.0, "5"},
      {0.5, "0.5"},
      {-2.5, "-2.5"},
      {1e-7, "0.0000001"},
      {1e21, "1000000000000000000000"},
      {123.456, "123.456"},
      {1.0 / 60.0, "0.016666666666666666"},
      {359.99999999999994, "359.99999999999994"},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(number_text(x), text) << x;
  // The smallest subnormal: 323 zeros after the point, then its shortest digits.
  const std::string tiny = number_text(5e-324);
  EXPECT_EQ(tiny, "0." + std::string(323, '0') + "5");
}

// "030" and "+90" have the length of a code but must be read as angles. The long run of zeros
// shows that the value is limited, not the text length. "45" parses as a number yet names no kind,
// and "90.0" fails at its point.
TEST(AspectKindFromText, CodesAndAngles) {
  const std::pair<const char*, std::optional<AspectKind>> cases[] = {
      {"SQR", AspectKind::Square},     {"Tri", AspectKind::Trine},
      {"90", AspectKind::Square},      {"+90", AspectKind::Square},
      {"030", AspectKind::SemiSextile}, {"+180", AspectKind::Opposition},
      {"0", AspectKind::Conjunction},  {"opp", AspectKind::Opposition},
      {"-90", std::nullopt},           {"90.0", std::nullopt},
      {" 90", std::nullopt},           {"45", std::nullopt},
      {"", std::nullopt},              {"+", std::nullopt},
      {"-", std::nullopt},             {"65626", std::nullopt},  // 65626 mod 65536 = 90
      {"000000000000000000090", AspectKind::Square},
      {"trine", std::nullopt},
  };
  for (const auto& [text, kind] : cases) EXPECT_EQ(aspect_kind_from_text(text), kind) << text;
}

// Each accepted value is checked in three forms: exact arcseconds, whole arc minutes rounded down,
// and the double itself. For 123.456 these are 444441.6, 7407 (from 7407.36) and the input
// unchanged.
TEST(PositionToLongitude, Degrees) {
  struct Case {
    double x;
    const char* exact;
    std::uint32_t minutes;
  };
  const Case cases[] = {
      {0.0, "0", 0},
      {-0.0, "0", 0},
      {359.5, "1294200", 21570},
      {123.456, "444441.6", 7407},
      {1.0 / 60.0, "60", 1},
      {10.999999999999998, "39599.9999999999928", 659},
  };
  for (const auto& c : cases) {
    auto lon = position_to_longitude(Degrees{c.x}, "p");
    ASSERT_TRUE(lon.has_value()) << c.x;
    EXPECT_EQ(chart::format_arcseconds(*lon), c.exact) << c.x;
    EXPECT_EQ(lon->arc_minutes, c.minutes) << c.x;
    EXPECT_EQ(lon->degrees, c.x);
    // The comparison above treats -0.0 and 0.0 as equal, so only the sign bit shows that a
    // negative zero was stored as zero.
    EXPECT_FALSE(std::signbit(lon->degrees));
  }
  // 360 itself is outside the range, and so is -1e-300, although it would round to minute zero:
  // the range test must come before any rounding.
  for (const double bad : {360.0, -0.5, 1e300, -1e-300}) {
    auto lon = position_to_longitude(Degrees{bad}, "charts[0].asc");
    ASSERT_FALSE(lon.has_value()) << bad;
    EXPECT_EQ(lon.error(), schema_error("charts[0].asc", "expected longitude in [0, 360)"));
  }
}

// Beyond whole minutes, the exact value is that of the double's shortest decimal
// text, converted digit by digit.
TEST(PositionToLongitude, DegreesExactlyAsTheirDecimalText) {
  std::vector<double> values = {280.36891, 1e-7, 5e-324, 2.2250738585072014e-308, 1e-20, 0.1,
                                359.99999999999994, 123.456789012345, 0.016666666666666666,
                                std::nextafter(0.5, 1.0), 1.0 / 3.0, 99.99999999999999};
  // The fixed seed gives the same generator sequence on each run, so a failing value can be met
  // again.
  std::mt19937_64 random(11);
  // Each pass adds three shapes of input: an arbitrary double with a long decimal text, a number
  // with at most six decimals, and a power of two down to 2^-1069, whose text has hundreds of
  // leading zeros.
  for (int k = 0; k < 20000; ++k) {
    values.push_back(std::uniform_real_distribution<double>(0.0, 360.0)(random));
    values.push_back(static_cast<double>(random() % 360000000) / 1e6);  // as an engine writes them
    values.push_back(std::ldexp(1.0, -static_cast<int>(random() % 1070)));
  }
  for (double x : values) {
    // These values take the whole-minute branch, which may rightly differ from the text: 1.0/3.0
    // is stored as exactly 1200 arcseconds, while its decimal digits give slightly less.
    if (std::round(x * 60.0) / 60.0 == x) continue;  // whole minutes are exact without any text
    const std::string text = number_text(x);
    const auto want = chart::dms_to_arcseconds({std::string_view(text)}, 0);
    ASSERT_TRUE(want.has_value()) << text;
    auto lon = position_to_longitude(Degrees{x}, "p");
    ASSERT_TRUE(lon.has_value()) << text;
    // Compares the exact part as stored, through its base type; the next check compares its
    // printed form.
    ASSERT_EQ(static_cast<const chart::ExactArcseconds&>(*lon), *want) << text;
    ASSERT_EQ(chart::format_arcseconds(*lon), chart::format_arcseconds(*want)) << text;
  }
}

TEST(PositionToLongitude, InSign) {
  // Leo starts at 120, so 15 degrees in it is 135, or 135 * 3600 = 486000 arcseconds. The
  // lower-case name also covers matching without regard to case.
  auto leo = position_to_longitude(InSign{"leo", 15, std::nullopt, std::nullopt}, "p");
  ASSERT_TRUE(leo);
  EXPECT_EQ(leo->arcseconds, 486000u);
  EXPECT_TRUE(leo->fraction.empty());
  EXPECT_EQ(leo->degrees, 135.0);

  auto sag = position_to_longitude(InSign{"Sag", 1, 30, std::nullopt}, "p");
  ASSERT_TRUE(sag);
  EXPECT_EQ(sag->degrees, 241.5);
  EXPECT_EQ(sag->arc_minutes, 241u * 60 + 30);

  // The fraction of the last given component is exact, whichever component that is.
  struct Fractional {
    InSign p;
    const char* exact;
    double degrees;
  };
  // Worked for the third row: 121 degrees are 435600 arcseconds and 30.25 minutes add 1815, giving
  // 437415. The first row guards against losing the half degree when minutes are absent: 132.5 *
  // 3600 = 477000.
  const Fractional fractional[] = {
      {{"Leo", 12.5, {}, {}}, "477000", 132.5},
      {{"Ari", 1e-7, {}, {}}, "0.00036", 1e-7},
      {{"Leo", 1, 30.25, {}}, "437415", 121.50416666666666},
      {{"Leo", 1, 2, 3.5}, "435723.5", 121.03430555555555},
  };
  for (const auto& f : fractional) {
    auto lon = position_to_longitude(f.p, "p");
    // The streamed message is evaluated only when the assertion fails, which is when `lon` does
    // hold an error.
    ASSERT_TRUE(lon.has_value()) << f.exact << ": " << lon.error()[0].message;
    EXPECT_EQ(chart::format_arcseconds(*lon), f.exact);
    EXPECT_EQ(lon->degrees, f.degrees) << f.exact;
  }

  // The true position is about 3e-17 degrees short of 360, far closer than neighbouring doubles
  // lie there. The result must still stay below 360, and its minute must be 21599, not 21600.
  auto pis = position_to_longitude(InSign{"Pis", 29, 59, 59.9999999999999}, "p");
  ASSERT_TRUE(pis);
  EXPECT_EQ(pis->degrees, 359.99999999999994);
  EXPECT_EQ(pis->arc_minutes, 21599u);

  struct Bad {
    InSign p;
    const char* path;
    const char* message;
  };
  // The rows follow the order of the checks, and those with two faults pin down which one is
  // reported. A negative degree is refused as a decimal, not as out of range, because its text
  // starts with a minus.
  const Bad bad[] = {
      {{"Ophiuchus", 1, {}, {}}, "x.sign", "unknown sign"},
      {{"Le", 1, {}, {}}, "x.sign", "unknown sign"},
      {{"Leo", 30, {}, {}}, "x.deg", "degree must be in [0, 30)"},
      {{"Leo", 1.5, 10, {}}, "x.deg", "only the last component may have a fraction"},
      // The fraction rule comes before the range: 30.5 with minutes is not "out of range".
      {{"Leo", 30.5, 10, {}}, "x.deg", "only the last component may have a fraction"},
      {{"Leo", 30.5, {}, {}}, "x.deg", "degree must be in [0, 30)"},
      // The degree is checked before "seconds require minutes".
      {{"Leo", 30, {}, 5}, "x.deg", "degree must be in [0, 30)"},
      {{"Leo", 1, {}, 5}, "x.sec", "seconds require minutes"},
      {{"Leo", -1, {}, {}}, "x.deg", "invalid decimal for degree"},
      {{"Leo", 1, 60, {}}, "x.min", "minute must be in [0, 60)"},
      {{"Leo", 1, 1.5, 2}, "x.min", "only the last component may have a fraction"},
      {{"Leo", 1, 2, 60}, "x.sec", "second must be in [0, 60)"},
      {{"Leo", 1, 2, 1e-7}, "", ""},  // accepted: fraction digits without an exponent
  };
  for (const auto& b : bad) {
    auto r = position_to_longitude(b.p, "x");
    // An empty path marks a row that must be accepted. Its seconds, 1e-7, are passed on as
    // "0.0000001", so the component parser sees plain digits.
    if (*b.path == 0) {
      EXPECT_TRUE(r.has_value());
      continue;
    }
    ASSERT_FALSE(r.has_value()) << b.message;
    EXPECT_EQ(r.error(), schema_error(b.path, b.message));
  }
}

// The refused inputs sit next to allowed ones: 0x1f just below the space, 0x0b between line feed
// and carriage return, and U+FFFE and U+FFFF right after the accepted U+FFFD. In "a\x01" the bad
// character comes second, so the scan has to go past the first.
TEST(CheckXmlText, Characters) {
  EXPECT_TRUE(check_xml_text("a\tb", "t"));
  EXPECT_TRUE(check_xml_text("", "t"));
  EXPECT_TRUE(check_xml_text("\n\r\xEF\xBF\xBD \xF0\x9F\x98\x80", "t"));  // U+FFFD, emoji
  for (const char* bad : {"a\x01", "\xEF\xBF\xBE", "\xEF\xBF\xBF", "\x1f", "\x0b"}) {
    auto r = check_xml_text(bad, "charts[0].label");
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error(), schema_error("charts[0].label", "character forbidden in XML 1.0"));
  }
}

TEST(NextKind, StopsAtFirstBadElement) {
  // The element after the bad one is valid on purpose: the last call returns none because of the
  // stored fault, not because the list has ended.
  const std::vector<Kind> list = {KindName{"sqr"}, KindAngle{120}, KindName{"xyz"}, KindAngle{0}};
  KindSteps steps;
  steps.list = &list;
  steps.base = "aspects[1].kinds";
  EXPECT_EQ(next_kind(steps), AspectKind::Square);
  EXPECT_EQ(next_kind(steps), AspectKind::Trine);
  EXPECT_EQ(next_kind(steps), std::nullopt);
  ASSERT_TRUE(steps.fault);
  EXPECT_EQ(*steps.fault, schema_error("aspects[1].kinds[2]", "unknown aspect kind"));
  EXPECT_EQ(next_kind(steps), std::nullopt);
}

// The second argument picks a row of the table and the field decides what is appended to that
// path. The last argument matters for Index, where it becomes the subscript.
TEST(LocationPath, Fields) {
  using chart::PathField;
  const std::vector<std::string> table = {"charts", "charts[1]", "aspects[0].charts",
                                          "charts[0].bodies[3]", "settings.orient.asc",
                                          "aspects[2].lines[1]", "settings.kinds",
                                          "charts[0].houses[4]"};
  EXPECT_EQ(location_path(table, 1, PathField::Id, 0), "charts[1].id");
  // Rows that already name the value itself get no suffix: Id adds nothing to
  // "settings.orient.asc", and Lon adds nothing to a house entry below, though it adds ".lon" to a
  // body.
  EXPECT_EQ(location_path(table, 4, PathField::Id, 0), "settings.orient.asc");
  // First and Second stand for the two entries of a layer's `charts` list and so become the
  // subscripts 0 and 1.
  EXPECT_EQ(location_path(table, 2, PathField::First, 0), "aspects[0].charts[0]");
  EXPECT_EQ(location_path(table, 2, PathField::Second, 0), "aspects[0].charts[1]");
  EXPECT_EQ(location_path(table, 3, PathField::Lon, 0), "charts[0].bodies[3].lon");
  EXPECT_EQ(location_path(table, 7, PathField::Lon, 0), "charts[0].houses[4]");
  EXPECT_EQ(location_path(table, 3, PathField::Retrograde, 0), "charts[0].bodies[3].retrograde");
  EXPECT_EQ(location_path(table, 5, PathField::From, 0), "aspects[2].lines[1].from");
  EXPECT_EQ(location_path(table, 5, PathField::LineKind, 0), "aspects[2].lines[1].kind");
  EXPECT_EQ(location_path(table, 5, PathField::To, 0), "aspects[2].lines[1].to");
  EXPECT_EQ(location_path(table, 6, PathField::Index, 3), "settings.kinds[3]");
  EXPECT_EQ(location_path(table, 0, PathField::Whole, 0), "charts");
  EXPECT_EQ(location_path(table, 1, PathField::Value, 0), "charts[1]");
}

}  // namespace
}  // namespace tellavor::document
