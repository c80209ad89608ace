// Debug and display forms of floats and texts inside error messages.
#include "astronomy/positions/debug_text.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tellavor::astronomy {
namespace {

// Pins the exact text of the two float forms and of the quoting rule. The tables sit on both sides
// of each switch to exponent form: 0.0001 stays plain while 0.00001 becomes 1e-5, and
// 9999999999999998.0 stays plain while 1e16 does not. Each check starts from an empty string,
// because the functions append to what is there.
TEST(DebugText, FloatsAlwaysShowAFractionOrAnExponent) {
  struct Case {
    double v;
    const char* want;
  } cases[] = {
      {70.0, "70.0"},           {-70.0, "-70.0"},        {0.0, "0.0"},
      {-0.0, "-0.0"},           {2451545.0, "2451545.0"}, {2451544.9993, "2451544.9993"},
      {0.1, "0.1"},             {0.0001, "0.0001"},      {0.00001, "1e-5"},
      {1.25e-7, "1.25e-7"},     {1e16, "1e16"},          {2.5e16, "2.5e16"},
      {9999999999999998.0, "9999999999999998.0"},       {1e-300, "1e-300"},
      {std::nan(""), "NaN"},    {INFINITY, "inf"},       {-INFINITY, "-inf"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_debug_f64(out, c.v);
    EXPECT_EQ(out, c.want);
  }
  // Every digit of the shortest round trip.
  std::string out;
  // No short literal is expected here: the text is parsed back and must give the identical double.
  append_debug_f64(out, 90 - 23.43929111);
  EXPECT_EQ(std::strtod(out.c_str(), nullptr), 90 - 23.43929111);
}

TEST(DebugText, JulianDaysDisplayWithoutFractionWhenWhole) {
  struct Case {
    double v;
    const char* want;
  } cases[] = {{2451545.0, "2451545"}, {2451545.25, "2451545.25"}, {2378496.5, "2378496.5"}};
  for (const Case& c : cases) {
    std::string out;
    append_display_f64(out, c.v);
    EXPECT_EQ(out, c.want);
  }
}

TEST(DebugText, QuotedTextsEscapeQuotesAndBackslashes) {
  std::string out;
  append_debug_quoted(out, "a \"b\" \\ c\n");
  EXPECT_EQ(out, "\"a \\\"b\\\" \\\\ c\\n\"");
  out.clear();
  // The explicit length keeps the leading NUL, which would otherwise end the C string.
  append_debug_quoted(out, std::string("\0\x1f", 2));
  EXPECT_EQ(out, "\"\\0\\u{1f}\"");
}

}  // namespace
}  // namespace tellavor::astronomy
