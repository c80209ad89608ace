// Number formatting and XML escaping of the SVG writer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "chart/render.hpp"

namespace tellavor::chart {
namespace {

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
