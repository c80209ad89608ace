// The one quoting rule of debug texts, and the name lists of the mapping's messages.
#include "platform/json/messages.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace tellavor::platform::json {
namespace {

TEST(DebugQuoted, EscapesByOneRule) {
  using namespace std::string_view_literals;
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", R"("")"},
      {R"(a "b" \ c)", R"("a \"b\" \\ c")"},
      {"\n\r\t", R"("\n\r\t")"},
      {"a\0b"sv, R"("a\0b")"},
      {"\x01\x0b\x10\x1f\x7f", R"("\u{1}\u{b}\u{10}\u{1f}\u{7f}")"},
      // Other bytes as they are: UTF-8, and even a stray continuation byte.
      {"\xD0\x96 \xF0\x9F\x98\x80 \x80", "\"\xD0\x96 \xF0\x9F\x98\x80 \x80\""},
      {"/ ' ~ \b", R"("/ ' ~ \u{8}")"},
  };
  for (const auto& [text, want] : cases) {
    std::string out = "x=";
    append_debug_quoted(out, text);
    EXPECT_EQ(out, "x=" + std::string(want)) << want;
  }
  EXPECT_EQ(describe_string("a\0"sv), R"(string "a\0")");
}

TEST(Messages, NameLists) {
  constexpr std::array<std::string_view, 3> three = {"a", "b", "c"};
  EXPECT_EQ(expected_names(std::span(three).first(1)), "`a`");
  EXPECT_EQ(expected_names(std::span(three).first(2)), "`a` or `b`");
  EXPECT_EQ(expected_names(three), "one of `a`, `b`, `c`");
  EXPECT_EQ(unknown_field("x", std::span(three).first(2)).message,
            "unknown field `x`, expected `a` or `b`");
  EXPECT_EQ(unknown_field("x", {}).message, "unknown field `x`, there are no fields");
  EXPECT_EQ(unknown_variant("v", {}).message, "unknown variant `v`, there are no variants");
}

}  // namespace
}  // namespace tellavor::platform::json
