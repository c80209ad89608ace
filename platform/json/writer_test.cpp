// Writer tests: the number forms (shortest digits, ".0", exponent switch
// points), round-trip of awkward doubles, escapes and comma placement.
#include "platform/json/writer.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace tellavor::platform::json {
namespace {

std::string num(double v) {
  std::string s;
  append_number(s, v);
  return s;
}

struct NumberCase {
  double value;
  const char* text;
};

TEST(AppendNumber, Forms) {
  const NumberCase cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {10.0, "10.0"},
      {-10.0, "-10.0"},
      {123.4, "123.4"},
      {0.1, "0.1"},
      {280.123456789, "280.123456789"},
      {1.0 / 3.0, "0.3333333333333333"},
      {0.00001, "0.00001"},        // 1e-5 itself stays plain
      {0.000012, "0.000012"},
      {0.000001, "1e-6"},
      {0.00000125, "1.25e-6"},
      {-2.5e-7, "-2.5e-7"},
      {9.999999999999999e-6, "9.999999999999999e-6"},
      {5e-324, "5e-324"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e16"},
      {1.5e16, "1.5e16"},
      {-1e16, "-1e16"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {123456789012.0, "123456789012.0"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(num(c.value), c.text) << "value " << c.value;
  }
}

// Every written number must read back to the same bits.
TEST(AppendNumber, RoundTripsRandomDoubles) {
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t bits = rng();
    double v;
    static_assert(sizeof v == sizeof bits);
    __builtin_memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    const std::string s = num(v);
    ASSERT_EQ(s.find('+'), std::string::npos) << s;
    double back = 0.0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), back);
    ASSERT_EQ(r.ptr, s.data() + s.size()) << s;
    ASSERT_EQ(std::memcmp(&back, &v, sizeof v), 0) << s;
  }
}

TEST(AppendString, Escapes) {
  std::string s;
  append_string(s, std::string_view("a\"b\\c/\b\f\n\r\t\x01\x1f\x7f\0z", 16));
  EXPECT_EQ(s, "\"a\\\"b\\\\c/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\\u0000z\"");
  s.clear();
  append_string(s, "Zürich \xF0\x9F\x98\x80");  // UTF-8 copied as is
  EXPECT_EQ(s, "\"Zürich \xF0\x9F\x98\x80\"");
}

// Every byte value at every place of a run of plain bytes (first, last,
// either side of a sixteen-byte block edge, near the end), alone, doubled,
// filling the whole text and among other escapes over several blocks, against
// the escape of one byte at a time.
TEST(AppendString, EveryByteInEveryPlaceOfARun) {
  auto escape_one = [](unsigned char c) -> std::string {
    switch (c) {
      case '"': return "\\\"";
      case '\\': return "\\\\";
      case '\b': return "\\b";
      case '\f': return "\\f";
      case '\n': return "\\n";
      case '\r': return "\\r";
      case '\t': return "\\t";
      default: break;
    }
    if (c < 0x20) {
      const char hex[] = "0123456789abcdef";
      return std::string("\\u00") + hex[c >> 4] + hex[c & 0xF];
    }
    return std::string(1, static_cast<char>(c));
  };
  auto reference = [&](std::string_view in) {
    std::string want = "[\"";
    for (char c : in) want += escape_one(static_cast<unsigned char>(c));
    return want + "\"";
  };
  const std::string plain = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";  // 40 bytes
  // 32 bytes, a quotation mark and the byte in turn at every fifth place.
  auto two_blocks_of = [](char c) {
    std::string t(32, 'x');
    for (std::size_t i = 0; i < t.size(); i += 5) t[i] = i % 10 == 0 ? c : '"';
    return t;
  };
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    std::vector<std::string> cases = {std::string(1, c), std::string(40, c), std::string(17, c)};
    for (std::size_t pos : {0, 1, 14, 15, 16, 17, 31, 32, 38, 39}) {
      std::string one = plain;
      one[pos] = c;
      cases.push_back(one);
      cases.push_back(one + two_blocks_of(c) + one);  // several blocks in a row
      std::string two = plain;
      two[pos] = c;
      two[39 - pos] = c;
      cases.push_back(two);
      cases.push_back(plain.substr(0, pos) + c);
    }
    for (const auto& in : cases) {
      std::string s = "[";  // text already in the buffer stays
      append_string(s, in);
      EXPECT_EQ(s, reference(in)) << "byte " << b << " in " << in.size() << " bytes";
    }
  }
  std::string s = "x";
  append_string(s, "");
  EXPECT_EQ(s, "x\"\"");
}

TEST(Writer, CommasAndNesting) {
  Writer w;
  w.begin_object()
      .key("a").begin_array().integer(1).number(2.5).null().boolean(true).end_array()
      .key("b").begin_object().end_object()
      .key("c").begin_array().end_array()
      .key("d").string("x")
      .key("e").raw("{\"k\":[1,2]}")
      .key("f").integer(-9223372036854775807LL - 1)
      .key("g").begin_array().begin_object().key("x").number(1e-6).end_object()
      .begin_object().end_object().end_array()
      .end_object();
  EXPECT_EQ(w.text(),
            "{\"a\":[1,2.5,null,true],\"b\":{},\"c\":[],\"d\":\"x\",\"e\":{\"k\":[1,2]},"
            "\"f\":-9223372036854775808,\"g\":[{\"x\":1e-6},{}]}");
  const std::string taken = w.take();
  EXPECT_EQ(taken.front(), '{');
  EXPECT_TRUE(w.text().empty());
  w.begin_array().integer(0).end_array();
  EXPECT_EQ(w.text(), "[0]");
}

}  // namespace
}  // namespace tellavor::platform::json
