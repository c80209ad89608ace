// chart_document_json: exact text, key order, number forms and the XML
// character check of title and label.
#include "astronomy/natal/document.hpp"

#include <gtest/gtest.h>

namespace tellavor::astronomy {
namespace {

// Only the node, at index 10, moves backwards, so the expected text holds both values of the flag.
NatalChart sample_chart(bool with_houses) {
  NatalChart c;
  c.datetime_utc = "2000-01-01T12:00:00Z";
  c.jd_ut1 = 2451545.0;
  const double lons[11] = {280.25, 15.5, 271.0, 241.5625, 327.9, 25.25, 40.4, 314.8, 303.2, 251.4, 125.0};
  for (std::size_t i = 0; i < 11; ++i) {
    c.bodies[i].body = BODY_TABLE[i].body;
    c.bodies[i].lon = lons[i];
    c.bodies[i].lon_speed = i == 10 ? -0.053 : 1.0;
    c.bodies[i].retrograde = i == 10;
  }
  if (with_houses) {
    Houses h;
    h.system = HouseSystem::Koch;
    for (std::size_t i = 0; i < 12; ++i) h.cusps[i] = i * 30.0;
    // Replaces the 90.0 set by the loop, to bring the exponent form 1e-6 into the expected text.
    h.cusps[3] = 0.000001;
    h.asc = h.cusps[0];
    h.mc = h.cusps[9];
    c.houses = h;
  }
  return c;
}

// Whole numbers keep a decimal point, as in 271.0. A body's latitude, distance and speed do not
// appear in the document.
const std::string BODIES =
    "\"bodies\":[{\"body\":\"Sun\",\"lon\":280.25,\"retrograde\":false},"
    "{\"body\":\"Moon\",\"lon\":15.5,\"retrograde\":false},"
    "{\"body\":\"Mercury\",\"lon\":271.0,\"retrograde\":false},"
    "{\"body\":\"Venus\",\"lon\":241.5625,\"retrograde\":false},"
    "{\"body\":\"Mars\",\"lon\":327.9,\"retrograde\":false},"
    "{\"body\":\"Jupiter\",\"lon\":25.25,\"retrograde\":false},"
    "{\"body\":\"Saturn\",\"lon\":40.4,\"retrograde\":false},"
    "{\"body\":\"Uranus\",\"lon\":314.8,\"retrograde\":false},"
    "{\"body\":\"Neptune\",\"lon\":303.2,\"retrograde\":false},"
    "{\"body\":\"Pluto\",\"lon\":251.4,\"retrograde\":false},"
    "{\"body\":\"NorthNode\",\"lon\":125.0,\"retrograde\":true}]";

// Without houses, title or label, their keys are left out altogether rather than written as null.
TEST(ChartDocument, WithoutHousesOrTexts) {
  const auto doc = chart_document_json(sample_chart(false), std::nullopt, std::nullopt);
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(*doc, "{\"aspects\":[{\"charts\":[\"A\"],\"mode\":\"auto\"}],\"charts\":[{" + BODIES +
                      ",\"node\":\"mean\"}],\"version\":1}");
}

TEST(ChartDocument, WithHousesTitleAndLabelInKeyOrder) {
  // The empty label is present as an optional, so its key is expected with an empty string.
  const auto doc = chart_document_json(sample_chart(true), "Chart", "");
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(*doc,
            "{\"aspects\":[{\"charts\":[\"A\"],\"mode\":\"auto\"}],\"charts\":[{\"asc\":0.0," + BODIES +
                ",\"house_system\":\"koch\",\"houses\":[0.0,30.0,60.0,1e-6,120.0,150.0,180.0,210.0,"
                "240.0,270.0,300.0,330.0],\"label\":\"\",\"mc\":270.0,\"node\":\"mean\",\"title\":\"Chart\"}],"
                "\"version\":1}");
}

TEST(ChartDocument, RefusesCharactersOutsideXml) {
  // In order: a control character, U+FFFE, U+FFFF, the surrogate U+D800, an overlong slash, a byte
  // that cannot lead a sequence, and a three-byte sequence cut after two bytes.
  const char* bad[] = {"a\x01z", "\xEF\xBF\xBE", "\xEF\xBF\xBF", "\xED\xA0\x80", "\xC0\xAF", "\xFF", "abc\xE2\x82"};
  for (const char* t : bad) {
    for (bool as_title : {true, false}) {
      // In the label case the title is a valid "ok", so the refusal can come only from the label.
      const auto doc = as_title ? chart_document_json(sample_chart(false), t, std::nullopt)
                                : chart_document_json(sample_chart(false), "ok", t);
      ASSERT_FALSE(doc.has_value());
      EXPECT_EQ(doc.error(), (NatalError{"invalid XML character", NatalErrorKind::InvalidRequest}));
    }
  }
}

TEST(ChartDocument, AcceptsXmlCharactersWithJsonEscapes) {
  // U+FFFD is the last character before the refused pair U+FFFE and U+FFFF; the four-byte U+1F31F
  // covers the range above them.
  const std::string title = "a\tb\nc\rd \xEF\xBF\xBD \xF0\x9F\x8C\x9F \"q\" \\";
  const auto doc = chart_document_json(sample_chart(false), title, std::nullopt);
  ASSERT_TRUE(doc.has_value());
  // Control characters, quotes and backslashes are escaped, while the multi-byte characters stay
  // raw UTF-8.
  const std::string want = "\"title\":\"a\\tb\\nc\\rd \xEF\xBF\xBD \xF0\x9F\x8C\x9F \\\"q\\\" \\\\\"";
  EXPECT_NE(doc->find(want), std::string::npos) << *doc;
}

}  // namespace
}  // namespace tellavor::astronomy
