// The reader's failure texts: how a value is described inside them, how a text is
// quoted (the one quoting rule of every debug text in the program), and the builders of
// the record mapping's failures. None of them carries a position.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/json/value.hpp"

namespace tellavor::platform::json {

// Appends `text` in double quotes with backslash escapes: \" \\ \n \r \t, NUL as \0,
// the other control characters and DEL as \u{hex} (lower case, no leading zeros);
// every other byte as it is.
void append_debug_quoted(std::string& out, std::string_view text);

// Describes a value in the reader's words for "invalid type"/"invalid value" messages:
// null, boolean `true`, integer `5`, floating point `1.5`, string "x", sequence, map.
std::string describe(const Value& v);
std::string describe(const Number& n);
std::string describe_string(std::string_view s);

// "invalid type: {found}, expected {expecting}" and friends.
Error invalid_type(std::string found, std::string_view expecting);
Error invalid_value(std::string found, std::string_view expecting);
Error invalid_length(std::size_t len, std::string_view expecting);
Error custom_error(std::string message);
// "unknown field `k`, expected one of `a`, `b`, `c`" (two names: "`a` or `b`").
Error unknown_field(std::string_view key, std::span<const std::string_view> names);
// "unknown variant `v`, expected `a` or `b`".
Error unknown_variant(std::string_view name, std::span<const std::string_view> variants);
// The names in backticks: "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string expected_names(std::span<const std::string_view> names);

}  // namespace tellavor::platform::json
