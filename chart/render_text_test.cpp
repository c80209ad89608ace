// Number formatting and XML escaping of the SVG writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>
#include <string>

#include "chart/render.hpp"

namespace tellavor::chart {
namespace {

// Tests fmt_svg_number and write_xml_escaped, which both write into a caller's string. Numbers are
// checked against a table of written-out results and then against reference_number, which works
// out the same text step by step for fixed, stepped and random doubles. Both checks go through
// num, which starts from an empty string, so a separate test covers text already in the string.
std::string num(double v) {
  std::string s;
  fmt_svg_number(s, v);
  return s;
}

TEST(FmtSvgNumber, Cases) {
  struct Case {
    double in;
    const char* out;
  };
  // Halves round away from zero after scaling: 0.125 becomes 12.5, then 13, hence 0.13. The
  // product is rounded too: 1.115 is stored slightly below its decimal value, yet times 100 it
  // gives 111.5 and so 1.12.
  const Case cases[] = {
      {300.0, "300"},  {-50.0, "-50"},   {2.8, "2.8"},       {0.65, "0.65"},
      {12.5, "12.5"},  {-0.004, "0"},    {-0.005, "-0.01"},  {0.0, "0"},
      {-0.0, "0"},     {1.115, "1.12"},  {0.125, "0.13"},    {-0.125, "-0.13"},
      {0.05, "0.05"},  {6.000000000000001, "6"}, {599.999, "600"}, {-268.0, "-268"},
      {1188.0, "1188"}, {0.1, "0.1"},    {10.01, "10.01"},
  };
  for (const Case& c : cases) EXPECT_EQ(num(c.in), c.out) << c.in;
  EXPECT_EQ(num(std::nan("")), "0");
}

// The formatting by its plain definition: std::round, then saturation, then digits.
std::string reference_number(double x) {
  const double scaled = std::round(x * 100.0);
  std::int64_t n = 0;
  // NaN must be caught first: it fails both comparisons below and would reach the integer cast,
  // which is undefined for it.
  if (std::isnan(scaled)) {
    n = 0;
  } else if (scaled >= 9.2e18) {
    n = INT64_MAX;
  } else if (scaled <= -9.2e18) {
    // Using -INT64_MAX, not INT64_MIN, keeps the negation below representable.
    n = -INT64_MAX;
  } else {
    n = static_cast<std::int64_t>(scaled);
  }
  std::string digits = std::to_string(n < 0 ? -n : n);
  // Padding to three digits leaves one before the point: 5 becomes 005, split into 0 and 05,
  // giving 0.05.
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  std::string frac = digits.substr(digits.size() - 2);
  digits.resize(digits.size() - 2);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  std::string out = n < 0 ? "-" : "";
  out.append(digits);
  if (!frac.empty()) {
    out.push_back('.');
    out.append(frac);
  }
  return out;
}

TEST(FmtSvgNumber, AgreesWithRoundingByDefinition) {
  std::vector<double> values = {
      0.0, -0.0, 0.005, -0.005, 0.015, 0.994999, 0.995, 1e-300, -1e-300, 4.9e-324,
      39999999.995, 39999999.994, 40000000.0, -40000000.0, 42949672.95, -42949672.96,
      1e12 + 0.125, -1e15, 9.2e16, 9.3e16, -9.3e16, 1e300, -1e300,
      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::max(), std::nextafter(0.005, 0.0), std::nextafter(0.005, 1.0),
  };
  // Every half and quarter of a hundredth near the drawing's range, both signs.
  for (int k = -200000; k <= 200000; ++k) values.push_back(static_cast<double>(k) / 400.0);
  // Values spread over every exponent, and near the fast path's limit.
  std::mt19937_64 random(20260101);
  for (int k = 0; k < 200000; ++k) {
    std::uint64_t bits = random();
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isnan(v)) values.push_back(v);
    values.push_back(std::uniform_real_distribution<double>(-1000.0, 1000.0)(random));
    values.push_back(std::uniform_real_distribution<double>(-4.1e7, 4.1e7)(random));
  }
  for (double v : values) {
    // ASSERT stops at the first mismatch, and hexfloat shows the exact double.
    ASSERT_EQ(num(v), reference_number(v)) << std::hexfloat << v;
  }
}

TEST(FmtSvgNumber, Appends) {
  std::string s = "x=";
  fmt_svg_number(s, 1.5);
  EXPECT_EQ(s, "x=1.5");
}

TEST(WriteXmlEscaped, Cases) {
  struct Case {
    std::string in;
    std::string out;
  };
  // XML 1.0 allows only tab, line feed and carriage return below U+0020, so form feed and NUL
  // become U+FFFD. One literal is split before "feed" because the hex escape would swallow those
  // letters as digits. NUL needs the explicit length 5, or the string would end before it.
  const Case cases[] = {
      {"A & B", "A &amp; B"},
      {"<a href=\"x\">it's</a>", "&lt;a href=&quot;x&quot;&gt;it&apos;s&lt;/a&gt;"},
      {"tab\there\nnl\rcr", "tab\there\nnl\rcr"},
      {"form\ffeed", "form\xEF\xBF\xBD" "feed"},
      {std::string("nul\0x", 5), "nul\xEF\xBF\xBDx"},
      {"\x7F", "\x7F"},                          // DEL is U+007F, allowed
      {"\xED\x9F\xBF", "\xED\x9F\xBF"},          // U+D7FF
      {"\xEE\x80\x80", "\xEE\x80\x80"},          // U+E000
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},          // U+FFFD itself
      {"\xEF\xBF\xBE", "\xEF\xBF\xBD"},          // U+FFFE
      {"\xEF\xBF\xBF", "\xEF\xBF\xBD"},          // U+FFFF
      {"\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},  // U+10000
      {"Мария", "Мария"},
      {"\xFF", "\xEF\xBF\xBD"},                  // not UTF-8
  };
  for (const Case& c : cases) {
    std::string out;
    write_xml_escaped(out, c.in);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

}  // namespace
}  // namespace tellavor::chart
