// Compact JSON writer: numbers in the shortest form that reads back to the
// same 64-bit float, strings with the standard JSON escapes, and a small
// streaming Writer that places the commas and colons itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tellavor::platform::json {

// Appends a number. Finite values use the shortest round-trip digits; a whole
// value in plain form gets ".0" (10.0, 0.0); magnitudes below 1e-5 (non-zero)
// or from 1e16 use exponent form without "+" or leading exponent zeros
// (1e-6, 1.25e-6, 1e16, -2.5e-7). NaN and the infinities are written null.
void append_number(std::string& out, double v);

// Appends `utf8` as a quoted JSON string. Quotation mark, reverse solidus and
// the control characters U+0000..U+001F are escaped; every other byte is
// copied unchanged.
void append_string(std::string& out, std::string_view utf8);

// Builds compact JSON text. The caller nests the calls correctly; the writer
// only inserts "," between members and ":" after keys.
class Writer {
 public:
  Writer& begin_object();
  Writer& end_object();
  Writer& begin_array();
  Writer& end_array();
  Writer& key(std::string_view k);
  Writer& string(std::string_view s);
  Writer& number(double v);
  Writer& integer(std::int64_t v);
  Writer& boolean(bool b);
  Writer& null();
  // An already-written JSON value, copied verbatim.
  Writer& raw(std::string_view json);

  // Room for `bytes` of text in all, so a large answer is not grown step by step.
  void reserve(std::size_t bytes);

  const std::string& text() const { return out_; }
  std::string take();

 private:
  void before_value();

  std::string out_;
  bool need_comma_ = false;
  bool after_key_ = false;
};

}  // namespace tellavor::platform::json
