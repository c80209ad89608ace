// Compact JSON writer. The shortest digits come from std::to_chars in
// scientific form (which guarantees round-trip with the fewest digits); the
// plain or exponent layout is then chosen here by the value's magnitude.
#include "platform/json/writer.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace tellavor::platform::json {

namespace {

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

void append_number(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  // Shortest scientific form: [-]d[.ddd]e(+|-)XX
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));

  bool negative = false;
  if (!sci.empty() && sci.front() == '-') {
    negative = true;
    sci.remove_prefix(1);
  }
  const std::size_t e_pos = sci.find('e');
  std::string_view mantissa = sci.substr(0, e_pos);
  std::string_view exp_text = sci.substr(e_pos + 1);
  int exponent = 0;
  {
    std::string_view t = exp_text;
    bool exp_neg = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
      exp_neg = t.front() == '-';
      t.remove_prefix(1);
    }
    std::from_chars(t.data(), t.data() + t.size(), exponent);
    if (exp_neg) exponent = -exponent;
  }
  // Significant digits without the point.
  char digits[32];
  std::size_t n = 0;
  for (char c : mantissa) {
    if (c != '.') digits[n++] = c;
  }
  std::string_view d(digits, n);

  if (negative) out += '-';
  const double mag = std::fabs(v);
  const bool exponent_form = (mag != 0.0 && mag < 1e-5) || mag >= 1e16;
  if (exponent_form) {
    out += d[0];
    if (n > 1) {
      out += '.';
      out.append(d.substr(1));
    }
    out += 'e';
    char eb[8];
    auto er = std::to_chars(eb, eb + sizeof eb, exponent);
    out.append(eb, er.ptr);
    return;
  }
  const int last = static_cast<int>(n) - 1;  // exponent of the last digit is exponent - last
  if (exponent >= last) {
    out.append(d);
    out.append(static_cast<std::size_t>(exponent - last), '0');
    out += ".0";
  } else if (exponent >= 0) {
    out.append(d.substr(0, static_cast<std::size_t>(exponent) + 1));
    out += '.';
    out.append(d.substr(static_cast<std::size_t>(exponent) + 1));
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out.append(d);
  }
}

void append_string(std::string& out, std::string_view utf8) {
  out += '"';
  for (char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
  } else if (need_comma_) {
    out_ += ',';
  }
}

Writer& Writer::begin_object() {
  before_value();
  out_ += '{';
  need_comma_ = false;
  return *this;
}

Writer& Writer::end_object() {
  out_ += '}';
  need_comma_ = true;
  return *this;
}

Writer& Writer::begin_array() {
  before_value();
  out_ += '[';
  need_comma_ = false;
  return *this;
}

Writer& Writer::end_array() {
  out_ += ']';
  need_comma_ = true;
  return *this;
}

Writer& Writer::key(std::string_view k) {
  if (need_comma_) out_ += ',';
  append_string(out_, k);
  out_ += ':';
  after_key_ = true;
  return *this;
}

Writer& Writer::string(std::string_view s) {
  before_value();
  append_string(out_, s);
  need_comma_ = true;
  return *this;
}

Writer& Writer::number(double v) {
  before_value();
  append_number(out_, v);
  need_comma_ = true;
  return *this;
}

Writer& Writer::integer(std::int64_t v) {
  before_value();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
  need_comma_ = true;
  return *this;
}

Writer& Writer::boolean(bool b) {
  before_value();
  out_ += b ? "true" : "false";
  need_comma_ = true;
  return *this;
}

Writer& Writer::null() {
  before_value();
  out_ += "null";
  need_comma_ = true;
  return *this;
}

Writer& Writer::raw(std::string_view json) {
  before_value();
  out_.append(json);
  need_comma_ = true;
  return *this;
}

std::string Writer::take() {
  std::string result = std::move(out_);
  out_.clear();
  need_comma_ = false;
  after_key_ = false;
  return result;
}

}  // namespace tellavor::platform::json
