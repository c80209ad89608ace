// Strict JSON reader: tokens, strings (escapes, surrogate pairs, UTF-8 checks), numbers
// (integer literals exact, others correctly rounded: Clinger's exact fast path when the
// digits and the power of ten are both exact doubles, std::from_chars otherwise; digits
// are gathered eight at a time as one word), the depth budget and the path of the value
// being read. Error texts and positions follow the classic streaming-reader conventions:
// a failure at a character looked at but not taken sits just past it; a failure at the
// end of the text sits at the end.
#include "platform/json/reader.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "platform/json/record.hpp"
#include "platform/json/writer.hpp"

namespace tellavor::platform::json {

namespace {

constexpr std::string_view kEofValue = "EOF while parsing a value";
constexpr std::string_view kEofString = "EOF while parsing a string";
constexpr std::string_view kEofList = "EOF while parsing a list";
constexpr std::string_view kEofObject = "EOF while parsing an object";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Length of the well-formed UTF-8 sequence starting at s[0] (a byte >= 0x80), or 0.
std::size_t utf8_sequence(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t len;
  std::uint32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2; min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3; min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4; min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < len) return 0;
  std::uint32_t cp = b0 & (0x3F >> (len - 1));
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

std::string one_of(std::span<const std::string_view> names) {
  std::string out;
  if (names.size() == 1) {
    out += '`';
    out.append(names[0]);
    out += '`';
  } else if (names.size() == 2) {
    out += '`';
    out.append(names[0]);
    out += "` or `";
    out.append(names[1]);
    out += '`';
  } else {
    out += "one of ";
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (k) out += ", ";
      out += '`';
      out.append(names[k]);
      out += '`';
    }
  }
  return out;
}

}  // namespace

std::string expected_names(std::span<const std::string_view> names) { return one_of(names); }

std::string path_text(const std::vector<PathSegment>& path) {
  std::string out;
  bool first = true;
  for (const auto& seg : path) {
    if (seg.is_index) {
      out += '[';
      char buf[24];
      auto r = std::to_chars(buf, buf + sizeof buf, seg.index);
      out.append(buf, r.ptr);
      out += ']';
    } else {
      if (!first) out += '.';
      out += seg.key;
    }
    first = false;
  }
  return out;
}

std::string Error::display() const {
  if (line == 0) return message;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

double Number::as_double() const {
  switch (kind) {
    case Kind::Unsigned: return static_cast<double>(u);
    case Kind::Negative: return static_cast<double>(i);
    case Kind::Float: return f;
  }
  return f;
}

std::string describe(const Number& n) {
  switch (n.kind) {
    case Number::Kind::Unsigned: return "integer `" + std::to_string(n.u) + "`";
    case Number::Kind::Negative: return "integer `" + std::to_string(n.i) + "`";
    case Number::Kind::Float: {
      std::string s = "floating point `";
      append_number(s, n.f);
      s += '`';
      return s;
    }
  }
  return {};
}

std::string describe_string(std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "string \"";
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0: out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u{";
          if (c >> 4) out += hex[c >> 4];
          out += hex[c & 0xF];
          out += '}';
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

std::string describe(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return v.boolean ? "boolean `true`" : "boolean `false`";
    case Value::Kind::Number: return describe(v.number);
    case Value::Kind::String: return describe_string(v.string);
    case Value::Kind::Array: return "sequence";
    case Value::Kind::Object: return "map";
  }
  return {};
}

Error custom_error(std::string message) {
  Error e;
  e.cls = ErrorClass::Data;
  e.message = std::move(message);
  return e;
}

Error invalid_type(std::string found, std::string_view expecting) {
  std::string m = "invalid type: ";
  m += found;
  m += ", expected ";
  m.append(expecting);
  return custom_error(std::move(m));
}

Error invalid_value(std::string found, std::string_view expecting) {
  std::string m = "invalid value: ";
  m += found;
  m += ", expected ";
  m.append(expecting);
  return custom_error(std::move(m));
}

Error invalid_length(std::size_t len, std::string_view expecting) {
  std::string m = "invalid length " + std::to_string(len) + ", expected ";
  m.append(expecting);
  return custom_error(std::move(m));
}

Error unknown_field(std::string_view key, std::span<const std::string_view> names) {
  std::string m = "unknown field `";
  m.append(key);
  if (names.empty()) {
    m += "`, there are no fields";
  } else {
    m += "`, expected ";
    m += one_of(names);
  }
  return custom_error(std::move(m));
}

Error unknown_variant(std::string_view name, std::span<const std::string_view> variants) {
  std::string m = "unknown variant `";
  m.append(name);
  if (variants.empty()) {
    m += "`, there are no variants";
  } else {
    m += "`, expected ";
    m += one_of(variants);
  }
  return custom_error(std::move(m));
}

// --- TextReader ------------------------------------------------------------------------

std::vector<PathSegment> TextReader::path() const {
  std::vector<PathSegment> out;
  out.reserve(segs_.size());
  for (const Seg& seg : segs_) {
    PathSegment p;
    p.key.assign(seg.key);
    p.index = seg.index;
    p.is_index = seg.is_index;
    out.push_back(std::move(p));
  }
  return out;
}

Error TextReader::syntax_at(ErrorClass cls, std::string_view message, std::size_t offset) const {
  Error e;
  e.cls = cls;
  e.message.assign(message);
  e.offset = offset;
  e.path = path();
  return e;
}

Error TextReader::peek_error(ErrorClass cls, std::string_view message) const {
  return syntax_at(cls, message, std::min(text_.size(), pos_ + 1));
}

Error TextReader::here_error(ErrorClass cls, std::string_view message) const {
  return syntax_at(cls, message, pos_);
}

Error TextReader::stamp(Error e) const {
  e.path = path();
  return e;
}

void TextReader::push_key(std::string key) {
  owned_.push_back(std::move(key));
  segs_.push_back({owned_.back(), 0, false, true});
}

Status TextReader::parse_ident(std::string_view rest) {
  for (char want : rest) {
    if (pos_ >= text_.size()) return std::unexpected(here_error(ErrorClass::Eof, kEofValue));
    const char got = text_[pos_++];
    if (got != want) return std::unexpected(here_error(ErrorClass::Syntax, "expected ident"));
  }
  return {};
}

Status TextReader::take_null_slow(bool& was_null) {
  skip_ws();
  was_null = false;
  if (pos_ < text_.size() && text_[pos_] == 'n') {
    ++pos_;
    if (auto s = parse_ident("ull"); !s) return s;
    was_null = true;
  }
  return {};
}

Status TextReader::parse_hex4(std::uint16_t& out) {
  if (text_.size() - pos_ < 4) {
    pos_ = text_.size();
    return std::unexpected(here_error(ErrorClass::Eof, kEofString));
  }
  int v = 0;
  bool ok = true;
  for (int k = 0; k < 4; ++k) {
    const int h = hex_value(text_[pos_ + static_cast<std::size_t>(k)]);
    if (h < 0) ok = false;
    v = (v << 4) | (h < 0 ? 0 : h);
  }
  pos_ += 4;
  if (!ok) return std::unexpected(here_error(ErrorClass::Syntax, "invalid escape"));
  out = static_cast<std::uint16_t>(v);
  return {};
}

// After the opening quote; leaves the cursor after the closing quote.
Status TextReader::parse_string(std::string& out) {
  out.clear();
  const std::size_t n = text_.size();
  for (;;) {
    // Copy the run of plain bytes in one go.
    const std::size_t run = static_cast<std::size_t>(
        detail::plain_run_end(text_.data() + pos_, text_.data() + n) - text_.data());
    out.append(text_.data() + pos_, run - pos_);
    pos_ = run;
    if (pos_ >= n) return std::unexpected(here_error(ErrorClass::Eof, kEofString));
    const auto c = static_cast<unsigned char>(text_[pos_]);
    if (c == '"') {
      ++pos_;
      return {};
    }
    if (c < 0x20) {
      ++pos_;
      return std::unexpected(here_error(
          ErrorClass::Syntax, "control character (\\u0000-\\u001F) found while parsing a string"));
    }
    if (c >= 0x80) {
      const std::size_t len = utf8_sequence(text_.substr(pos_));
      if (len == 0) {
        ++pos_;
        return std::unexpected(here_error(ErrorClass::Syntax, "invalid unicode code point"));
      }
      out.append(text_.data() + pos_, len);
      pos_ += len;
      continue;
    }
    // Escape.
    ++pos_;
    if (pos_ >= n) return std::unexpected(here_error(ErrorClass::Eof, kEofString));
    const char e = text_[pos_++];
    switch (e) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        std::uint16_t u1 = 0;
        if (auto s = parse_hex4(u1); !s) return s;
        if (u1 >= 0xDC00 && u1 <= 0xDFFF) {
          return std::unexpected(
              here_error(ErrorClass::Syntax, "lone leading surrogate in hex escape"));
        }
        if (u1 < 0xD800 || u1 > 0xDBFF) {
          append_utf8(out, u1);
          break;
        }
        // A leading surrogate must be followed by an escaped trailing one.
        for (char want : {'\\', 'u'}) {
          if (pos_ >= n) return std::unexpected(here_error(ErrorClass::Eof, kEofString));
          if (text_[pos_] != want) {
            ++pos_;
            return std::unexpected(here_error(ErrorClass::Syntax, "unexpected end of hex escape"));
          }
          ++pos_;
        }
        std::uint16_t u2 = 0;
        if (auto s = parse_hex4(u2); !s) return s;
        if (u2 < 0xDC00 || u2 > 0xDFFF) {
          return std::unexpected(
              here_error(ErrorClass::Syntax, "lone leading surrogate in hex escape"));
        }
        append_utf8(out, 0x10000u + ((static_cast<std::uint32_t>(u1) - 0xD800u) << 10) +
                             (static_cast<std::uint32_t>(u2) - 0xDC00u));
        break;
      }
      default:
        return std::unexpected(here_error(ErrorClass::Syntax, "invalid escape"));
    }
  }
}

// At a '-' or a digit. The scan runs on a local cursor (stores to `pos_` would make the
// compiler reload the text after each byte); `pos_` is set before every return.
Status TextReader::parse_number(Number& out) {
  const std::size_t n = text_.size();
  const char* const data = text_.data();
  const std::size_t start = pos_;
  std::size_t at = pos_;
  const auto fail_here = [&](ErrorClass cls, std::string_view message) -> Status {
    pos_ = at;
    return std::unexpected(here_error(cls, message));
  };
  const auto fail_peek = [&](ErrorClass cls, std::string_view message) -> Status {
    pos_ = at;
    return std::unexpected(peek_error(cls, message));
  };
  bool negative = false;
  if (data[at] == '-') {
    negative = true;
    ++at;
  }
  if (at >= n) return fail_here(ErrorClass::Eof, kEofValue);
  const char c0 = data[at++];
  std::uint64_t significand = 0;
  bool too_long = false;  // integer part beyond u64: read as a float
  if (c0 == '0') {
    if (at < n && is_digit(data[at])) return fail_peek(ErrorClass::Syntax, "invalid number");
  } else if (c0 >= '1' && c0 <= '9') {
    significand = static_cast<std::uint64_t>(c0 - '0');
    // Nineteen digits always fit a u64; only longer literals need the overflow check.
    std::size_t taken = 1;
    bool ended = false;  // a chunk stopped at a byte that is no digit
    while (n - at >= 8) {
      std::uint64_t v = 0;
      const unsigned k = detail::eight_digits(data + at, v);
      if (taken + k > 19) break;
      significand = significand * detail::kPow10Int[k] + v;
      at += k;
      taken += k;
      if (k < 8) {
        ended = true;
        break;
      }
    }
    const std::size_t room = 19 - taken;
    const std::size_t unchecked_end = n - at > room ? at + room : n;
    while (!ended && at < unchecked_end && is_digit(data[at])) {
      significand = significand * 10 + static_cast<std::uint64_t>(data[at] - '0');
      ++at;
    }
    while (!ended && at < n && is_digit(data[at])) {
      const auto d = static_cast<std::uint64_t>(data[at] - '0');
      // 1844674407370955161 * 10 + 5 is the largest u64.
      constexpr std::uint64_t tenth = std::numeric_limits<std::uint64_t>::max() / 10;
      if (!too_long) {
        if (significand < tenth || (significand == tenth && d <= 5)) {
          significand = significand * 10 + d;
        } else {
          too_long = true;
        }
      }
      ++at;
    }
  } else {
    return fail_here(ErrorClass::Syntax, "invalid number");
  }
  bool is_float = too_long;
  // For the exact fast path: all significant digits as one integer and the power of ten.
  std::uint64_t mantissa = significand;
  bool mantissa_exact = !too_long && significand < (std::uint64_t{1} << 53);
  int exp10 = 0;
  if (at < n && data[at] == '.') {
    is_float = true;
    ++at;
    const std::size_t digits = at;
    bool ended = false;  // a chunk stopped at a byte that is no digit
    while (n - at >= 8) {
      std::uint64_t v = 0;
      const unsigned k = detail::eight_digits(data + at, v);
      if (mantissa_exact) {
        // Below 2^53 after the whole chunk exactly when it stays below digit by digit.
        std::uint64_t m = 0;
        if (__builtin_mul_overflow(mantissa, detail::kPow10Int[k], &m) ||
            __builtin_add_overflow(m, v, &m) || m >= (std::uint64_t{1} << 53)) {
          mantissa_exact = false;
        } else {
          mantissa = m;
          exp10 -= static_cast<int>(k);
        }
      }
      at += k;
      if (k < 8) {
        ended = true;
        break;
      }
    }
    while (!ended && at < n && is_digit(data[at])) {
      if (mantissa_exact) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(data[at] - '0');
        --exp10;
        if (mantissa >= (std::uint64_t{1} << 53)) mantissa_exact = false;
      }
      ++at;
    }
    if (at == digits) {
      if (at < n) return fail_peek(ErrorClass::Syntax, "invalid number");
      return fail_peek(ErrorClass::Eof, kEofValue);
    }
  }
  if (at < n && (data[at] == 'e' || data[at] == 'E')) {
    is_float = true;
    ++at;
    bool exp_negative = false;
    if (at < n && (data[at] == '+' || data[at] == '-')) exp_negative = data[at++] == '-';
    if (at >= n) return fail_here(ErrorClass::Eof, kEofValue);
    if (!is_digit(data[at])) {
      ++at;
      return fail_here(ErrorClass::Syntax, "invalid number");
    }
    int e = 0;
    while (at < n && is_digit(data[at])) {
      if (e < 100000) e = e * 10 + (data[at] - '0');
      ++at;
    }
    exp10 += exp_negative ? -e : e;
  }
  pos_ = at;
  // Clinger's fast path: a mantissa below 2^53 and a power of ten up to 1e22 are both
  // exact doubles, so one multiplication or division rounds correctly.
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (is_float && mantissa_exact && exp10 >= -22 && exp10 <= 22) {
    double v = static_cast<double>(mantissa);
    v = exp10 < 0 ? v / kPow10[-exp10] : v * kPow10[exp10];
    out.kind = Number::Kind::Float;
    out.f = negative ? -v : v;
    return {};
  }
  if (!is_float) {
    if (!negative) {
      out.kind = Number::Kind::Unsigned;
      out.u = significand;
      return {};
    }
    if (significand != 0 && significand <= (std::uint64_t{1} << 63)) {
      out.kind = Number::Kind::Negative;
      out.i = significand == (std::uint64_t{1} << 63)
                  ? std::numeric_limits<std::int64_t>::min()
                  : -static_cast<std::int64_t>(significand);
      return {};
    }
    // -0 and integers below the signed range are floating-point numbers.
    out.kind = Number::Kind::Float;
    out.f = -static_cast<double>(significand);
    return {};
  }
  // Correctly rounded conversion of the literal's exact decimal value.
  const char* first = text_.data() + start;
  const char* last = text_.data() + pos_;
  double v = 0.0;
  auto r = std::from_chars(first, last, v);
  if (r.ec == std::errc::result_out_of_range) {
    // Tell overflow from underflow: the decimal exponent of the first significant digit.
    long exp10 = 0;
    const char* p = first + (negative ? 1 : 0);
    long int_digits = 0;
    bool seen_nonzero = false;
    long leading_frac_zeros = 0;
    for (; p < last && is_digit(*p); ++p) {
      if (*p != '0') seen_nonzero = true;
      if (seen_nonzero) ++int_digits;
    }
    if (p < last && *p == '.') {
      ++p;
      for (; p < last && is_digit(*p); ++p) {
        if (!seen_nonzero) {
          if (*p == '0') {
            ++leading_frac_zeros;
          } else {
            seen_nonzero = true;
          }
        }
      }
    }
    if (p < last && (*p == 'e' || *p == 'E')) {
      ++p;
      bool eneg = false;
      if (*p == '+' || *p == '-') eneg = *p++ == '-';
      for (; p < last; ++p) {
        if (exp10 < 100000000) exp10 = exp10 * 10 + (*p - '0');
      }
      if (eneg) exp10 = -exp10;
    }
    const long magnitude = int_digits > 0 ? exp10 + int_digits : exp10 - leading_frac_zeros;
    if (magnitude > 0) {
      return std::unexpected(here_error(ErrorClass::Syntax, "number out of range"));
    }
    v = negative ? -0.0 : 0.0;
  } else if (!std::isfinite(v)) {
    return std::unexpected(here_error(ErrorClass::Syntax, "number out of range"));
  }
  out.kind = Number::Kind::Float;
  out.f = v;
  return {};
}

Error TextReader::invalid_type_here(std::string_view expecting) {
  std::string found;
  switch (peek()) {
    case Peek::End:
      return peek_error(ErrorClass::Eof, kEofValue);
    case Peek::Null:
      ++pos_;
      if (auto s = parse_ident("ull"); !s) return s.error();
      found = "null";
      break;
    case Peek::Bool: {
      const bool t = text_[pos_] == 't';
      ++pos_;
      if (auto s = parse_ident(t ? "rue" : "alse"); !s) return s.error();
      found = t ? "boolean `true`" : "boolean `false`";
      break;
    }
    case Peek::Number: {
      Number num;
      if (auto s = parse_number(num); !s) return s.error();
      found = describe(num);
      break;
    }
    case Peek::String: {
      ++pos_;
      std::string s;
      if (auto st = parse_string(s); !st) return st.error();
      found = describe_string(s);
      break;
    }
    case Peek::Array: found = "sequence"; break;
    case Peek::Object: found = "map"; break;
    case Peek::Other:
      return peek_error(ErrorClass::Syntax, "expected value");
  }
  Error e = invalid_type(std::move(found), expecting);
  e.path = path();
  e.offset = pos_;
  return e;
}

Status TextReader::fail_invalid_type(std::string_view expecting) {
  return std::unexpected(invalid_type_here(expecting));
}

// At a 't' or an 'f' that does not start a whole literal.
Status TextReader::read_bool_slow(bool& out) {
  const bool t = text_[pos_] == 't';
  ++pos_;
  if (auto s = parse_ident(t ? "rue" : "alse"); !s) return s;
  out = t;
  return {};
}

// The depth budget is spent: the bracket at the cursor is not taken.
Status TextReader::fail_depth() {
  return std::unexpected(peek_error(ErrorClass::Syntax, "recursion limit exceeded"));
}

Status TextReader::parse_string_view(std::string_view& out, std::string& scratch) {
  const std::size_t start = pos_;
  const std::size_t run = static_cast<std::size_t>(
      detail::plain_run_end(text_.data() + pos_, text_.data() + text_.size()) - text_.data());
  if (run < text_.size() && text_[run] == '"') {
    out = text_.substr(start, run - start);
    pos_ = run + 1;
    return {};
  }
  if (auto s = parse_string(scratch); !s) return s;
  out = scratch;
  return {};
}

Status TextReader::next_key_slow(bool& has_key, std::string_view& key) {
  has_key = false;
  skip_ws();
  if (pos_ >= text_.size()) return std::unexpected(peek_error(ErrorClass::Eof, kEofObject));
  char c = text_[pos_];
  if (c == '}') return {};
  if (c == ',' && !first()) {
    ++pos_;
    skip_ws();
  } else if (first()) {
    first() = false;
  } else {
    return std::unexpected(peek_error(ErrorClass::Syntax, "expected `,` or `}`"));
  }
  if (pos_ >= text_.size()) return std::unexpected(peek_error(ErrorClass::Eof, kEofValue));
  c = text_[pos_];
  if (c == '"') {
    ++pos_;
    if (auto s = parse_string_view(key, key_scratch_); !s) return s;
    has_key = true;
    return {};
  }
  if (c == '}') return std::unexpected(peek_error(ErrorClass::Syntax, "trailing comma"));
  return std::unexpected(peek_error(ErrorClass::Syntax, "key must be a string"));
}

Status TextReader::begin_member_value_slow() {
  skip_ws();
  if (pos_ >= text_.size()) return std::unexpected(peek_error(ErrorClass::Eof, kEofObject));
  if (text_[pos_] != ':') return std::unexpected(peek_error(ErrorClass::Syntax, "expected `:`"));
  ++pos_;
  return {};
}

Status TextReader::next_element_slow(bool& has_element) {
  has_element = false;
  skip_ws();
  if (pos_ >= text_.size()) return std::unexpected(peek_error(ErrorClass::Eof, kEofList));
  const char c = text_[pos_];
  if (c == ']') return {};
  if (c == ',' && !first()) {
    ++pos_;
    skip_ws();
    if (pos_ >= text_.size()) return std::unexpected(peek_error(ErrorClass::Eof, kEofValue));
    if (text_[pos_] == ']') return std::unexpected(peek_error(ErrorClass::Syntax, "trailing comma"));
  } else if (first()) {
    first() = false;
  } else {
    return std::unexpected(peek_error(ErrorClass::Syntax, "expected `,` or `]`"));
  }
  has_element = true;
  return {};
}

Status TextReader::end_array_record(std::size_t) {
  skip_ws();
  if (pos_ >= text_.size()) return std::unexpected(peek_error(ErrorClass::Eof, kEofList));
  const char c = text_[pos_];
  if (c == ']') return end_array();
  if (c == ',') {
    ++pos_;
    skip_ws();
    if (pos_ < text_.size() && text_[pos_] == ']') {
      return std::unexpected(peek_error(ErrorClass::Syntax, "trailing comma"));
    }
  }
  return std::unexpected(peek_error(ErrorClass::Syntax, "trailing characters"));
}

void TextReader::fix(Error& e) {
  if (!e.offset) e.offset = pos_;
}

void TextReader::fix_after_object(Error& e) {
  if (e.offset) return;
  skip_ws();
  if (pos_ < text_.size() && text_[pos_] == '}') ++pos_;
  e.offset = pos_;
}

void TextReader::fix_after_array(Error& e) {
  if (e.offset) return;
  skip_ws();
  if (pos_ < text_.size()) {
    if (text_[pos_] == ']') {
      ++pos_;
    } else if (text_[pos_] == ',') {
      ++pos_;
      skip_ws();
    }
  }
  e.offset = pos_;
}

Status TextReader::read_value(Value& out) {
  switch (peek()) {
    case Peek::End:
      return std::unexpected(peek_error(ErrorClass::Eof, kEofValue));
    case Peek::Other:
      return std::unexpected(peek_error(ErrorClass::Syntax, "expected value"));
    case Peek::Null:
      ++pos_;
      out.kind = Value::Kind::Null;
      return parse_ident("ull");
    case Peek::Bool: {
      out.kind = Value::Kind::Bool;
      return read_bool(out.boolean, "");
    }
    case Peek::Number:
      out.kind = Value::Kind::Number;
      return parse_number(out.number);
    case Peek::String:
      out.kind = Value::Kind::String;
      ++pos_;
      return parse_string(out.string);
    case Peek::Array: {
      out.kind = Value::Kind::Array;
      if (auto s = begin_array(); !s) return s;
      for (std::size_t k = 0;; ++k) {
        // As for records and lists: seeking the next element is the array's own reading.
        bool has = false;
        if (auto s = next_element(has); !s) return s;
        if (!has) break;
        push_index(k);
        // Buffered values are mostly small: one allocation for the first few.
        if (out.items.empty()) out.items.reserve(4);
        out.items.emplace_back();
        if (auto s = read_value(out.items.back()); !s) return s;
        pop();
      }
      return end_array();
    }
    case Peek::Object: {
      out.kind = Value::Kind::Object;
      if (auto s = begin_object(); !s) return s;
      std::string_view key;
      for (;;) {
        bool has = false;
        if (auto s = next_key(has, key); !s) return s;
        if (!has) break;
        if (out.members.empty()) out.members.reserve(4);
        out.members.emplace_back().key.assign(key);
        if (auto s = begin_member_value(); !s) return s;
        push_key(out.members.back().key);
        if (auto s = read_value(out.members.back().value); !s) return s;
        pop();
      }
      return end_object();
    }
  }
  return {};
}

Status TextReader::skip_value() {
  Value scratch;
  return read_value(scratch);
}

Status TextReader::finish() {
  skip_ws();
  if (pos_ < text_.size()) {
    Error e = peek_error(ErrorClass::Syntax, "trailing characters");
    e.path.clear();
    return std::unexpected(std::move(e));
  }
  return {};
}

void TextReader::locate(Error& e) const {
  if (!e.offset) {
    e.line = 0;
    e.column = 0;
    return;
  }
  const std::size_t at = std::min(*e.offset, text_.size());
  std::size_t line = 1;
  std::size_t line_start = 0;
  const char* data = text_.data();
  for (std::size_t k = 0; k < at;) {
    const void* nl = std::memchr(data + k, '\n', at - k);
    if (!nl) break;
    const std::size_t idx = static_cast<std::size_t>(static_cast<const char*>(nl) - data);
    ++line;
    line_start = idx + 1;
    k = idx + 1;
  }
  e.line = line;
  e.column = at - line_start;
}

std::expected<Value, Error> parse_value(std::string_view text) {
  return read_text_document<Value>(text, [](TextReader& r, Value& v) { return r.read_value(v); });
}

// --- ValueReader -----------------------------------------------------------------------

Error ValueReader::stamp(Error e) const {
  e.path = path_;
  return e;
}

void ValueReader::push_key(std::string key) {
  PathSegment seg;
  seg.key = std::move(key);
  path_.push_back(std::move(seg));
}

void ValueReader::push_index(std::size_t index) {
  PathSegment seg;
  seg.index = index;
  seg.is_index = true;
  path_.push_back(std::move(seg));
}

Peek ValueReader::peek() {
  switch (cur_->kind) {
    case Value::Kind::Null: return Peek::Null;
    case Value::Kind::Bool: return Peek::Bool;
    case Value::Kind::Number: return Peek::Number;
    case Value::Kind::String: return Peek::String;
    case Value::Kind::Array: return Peek::Array;
    case Value::Kind::Object: return Peek::Object;
  }
  return Peek::Other;
}

Error ValueReader::invalid_type_here(std::string_view expecting) {
  return stamp(invalid_type(describe(*cur_), expecting));
}

Status ValueReader::take_null(bool& was_null) {
  was_null = cur_->kind == Value::Kind::Null;
  return {};
}

Status ValueReader::read_string(std::string& out, std::string_view expecting) {
  if (cur_->kind != Value::Kind::String) return std::unexpected(invalid_type_here(expecting));
  out = cur_->string;
  return {};
}

Status ValueReader::read_bool(bool& out, std::string_view expecting) {
  if (cur_->kind != Value::Kind::Bool) return std::unexpected(invalid_type_here(expecting));
  out = cur_->boolean;
  return {};
}

Status ValueReader::read_number(Number& out, std::string_view expecting) {
  if (cur_->kind != Value::Kind::Number) return std::unexpected(invalid_type_here(expecting));
  out = cur_->number;
  return {};
}

Status ValueReader::read_value(Value& out) {
  out = *cur_;
  return {};
}

Status ValueReader::begin_object() {
  stack_.push_back({cur_, 0});
  return {};
}

Status ValueReader::next_key(bool& has_key, std::string_view& key) {
  Frame& f = stack_.back();
  has_key = f.next < f.container->members.size();
  if (has_key) {
    const auto& m = f.container->members[f.next++];
    key = m.key;
    cur_ = &m.value;
  }
  return {};
}

Status ValueReader::end_object() {
  cur_ = stack_.back().container;
  stack_.pop_back();
  return {};
}

Status ValueReader::begin_array() {
  stack_.push_back({cur_, 0});
  return {};
}

Status ValueReader::next_element(bool& has_element) {
  Frame& f = stack_.back();
  has_element = f.next < f.container->items.size();
  if (has_element) cur_ = &f.container->items[f.next++];
  return {};
}

Status ValueReader::end_array() {
  cur_ = stack_.back().container;
  stack_.pop_back();
  return {};
}

Status ValueReader::end_array_record(std::size_t) {
  const Frame f = stack_.back();
  cur_ = f.container;
  stack_.pop_back();
  if (f.next < f.container->items.size()) {
    return std::unexpected(
        stamp(invalid_length(f.container->items.size(), "fewer elements in array")));
  }
  return {};
}

}  // namespace tellavor::platform::json
