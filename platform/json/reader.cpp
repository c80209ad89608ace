// Strict JSON reader: tokens, strings (escapes, surrogate pairs, UTF-8 checks), numbers
// (integer literals exact, others correctly rounded by std::from_chars), the depth budget
// and the path of the value being read. Error texts and positions follow the classic
// streaming-reader conventions: a failure at a character looked at but not taken sits
// just past it; a failure at the end of the text sits at the end.
#include "platform/json/reader.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/json/record.hpp"

namespace tellavor::platform::json {

namespace {

// Which of these texts is used depends on what was awaited at the end. For instance `{"a":1` ends
// in an object, but after a further comma the reader awaits a key and reports the value text.
constexpr std::string_view EOF_VALUE = "EOF while parsing a value";
constexpr std::string_view EOF_STRING = "EOF while parsing a string";
constexpr std::string_view EOF_LIST = "EOF while parsing a list";
constexpr std::string_view EOF_OBJECT = "EOF while parsing an object";

// Exponents are gathered only to tell an overflow from an underflow; beyond this no
// literal of any length can change which one it is.
constexpr long long EXPONENT_CAP = 100'000'000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The bytes a string holds as they are: not '"', '\\', a control character or a byte
// of a multi-byte UTF-8 sequence. A table, as strings are most of a document's bytes.
constexpr std::array<bool, 256> PLAIN_BYTES = [] {
  std::array<bool, 256> plain{};
  // DEL (0x7F) counts as plain, since JSON forbids only the control characters below 0x20. Bytes
  // from 0x80 up stay false and so reach the UTF-8 check in parse_string.
  for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

// The cast is needed because char may be signed: byte 0xC3 would otherwise become a negative
// index.
bool is_plain(char c) { return PLAIN_BYTES[static_cast<unsigned char>(c)]; }

// The ends of a run of plain string bytes and of a run of digits that start at `at`.
// They scan on a local index: a store to the reader's cursor between the byte loads
// would have to be made each time (a char load may alias it).
std::size_t plain_end(std::string_view text, std::size_t at) {
  while (at < text.size() && is_plain(text[at])) ++at;
  return at;
}

std::size_t digits_end(std::string_view text, std::size_t at) {
  while (at < text.size() && is_digit(text[at])) ++at;
  return at;
}

// Takes both letter cases; -1 marks a character that is no hex digit.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Encodes without checking, so the caller must not pass a lone surrogate or a value above
// 0x10FFFF; parse_string sorts those out first. Example: 0x20AC takes the three-byte branch and
// gives E2 82 AC.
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
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII characters.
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
  // The shift leaves just the payload bits of the first byte: mask 0x1F for length 2, 0x0F for 3
  // and 0x07 for 4.
  std::uint32_t cp = b0 & (0x3F >> (len - 1));
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The first byte alone does not settle validity. E0 80 80 decodes to 0, below its minimum of
  // 0x800; ED A0 80 decodes to the surrogate 0xD800; F4 90 80 80 decodes to 0x110000, past the
  // last code point.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

// --- Positions and paths ---------------------------------------------------------------

std::vector<PathSegment> TextReader::path() const {
  // Copies the open segments, outermost first, as they stand at this moment. An error must
  // therefore take its path before the segment it belongs to is popped.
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
  // For a character that was looked at but not taken: with the cursor at 2 in a text of 5 bytes
  // the offset is 3. At the end there is nothing to step over, and the minimum keeps the offset at
  // 5.
  return syntax_at(cls, message, std::min(text_.size(), pos_ + 1));
}

Error TextReader::here_error(ErrorClass cls, std::string_view message) const {
  // For failures where the offending character was already taken, so the cursor itself is just
  // past it.
  return syntax_at(cls, message, pos_);
}

Error TextReader::stamp(Error e) const {
  // Sets the path alone. An offset that is still unset stays so, and a fix function can fill it in
  // later.
  e.path = path();
  return e;
}

void TextReader::push_key(std::string key) {
  // The key goes into owned_ first because the segment is built from the stored string; the
  // parameter has been moved from by then.
  owned_.push_back(std::move(key));
  segs_.push_back({owned_.back(), 0, false, true});
}

void TextReader::fix(Error& e) {
  // The first position given wins, so an error that already got its place deeper inside keeps it
  // while it passes outward.
  if (!e.offset) e.offset = pos_;
}

void TextReader::fix_after_object(Error& e) {
  // Only an error without an offset moves the cursor. It then lands past the closing brace if that
  // comes next: with the cursor at 10 before a space and a brace, the offset becomes 12. If
  // another member follows, the cursor stops in front of its comma.
  if (e.offset) return;
  skip_ws();
  if (pos_ < text_.size() && text_[pos_] == '}') ++pos_;
  e.offset = pos_;
}

void TextReader::fix_after_array(Error& e) {
  if (e.offset) return;
  skip_ws();
  if (pos_ < text_.size()) {
    // Unlike the object case, a comma is taken too, with the white space after it, so the offset
    // falls where the next element starts.
    if (text_[pos_] == ']') {
      ++pos_;
    } else if (text_[pos_] == ',') {
      ++pos_;
      skip_ws();
    }
  }
  e.offset = pos_;
}

void TextReader::locate(Error& e) const {
  // Without an offset both numbers become 0, which makes Error::display() print the message alone.
  if (!e.offset) {
    e.line = 0;
    e.column = 0;
    return;
  }
  const std::string_view before = text_.substr(0, std::min(*e.offset, text_.size()));
  const std::size_t last_feed = before.rfind('\n');
  e.line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  e.column = last_feed == std::string_view::npos ? before.size() : before.size() - last_feed - 1;
}

// --- Tokens ----------------------------------------------------------------------------

// The rest of a literal whose first letter was taken.
Status TextReader::parse_ident(std::string_view rest) {
  for (char want : rest) {
    if (pos_ >= text_.size()) return std::unexpected(here_error(ErrorClass::Eof, EOF_VALUE));
    // The character is taken before it is compared, so here_error points just past the wrong one.
    const char got = text_[pos_++];
    if (got != want) return std::unexpected(here_error(ErrorClass::Syntax, "expected ident"));
  }
  return {};
}

// Success does not mean that a null was found; was_null tells. Leading white space is taken either
// way. Once an n is seen the literal must be complete: a word such as "no" is an error, not a
// false.
Status TextReader::take_null(bool& was_null) {
  skip_ws();
  was_null = false;
  if (pos_ < text_.size() && text_[pos_] == 'n') {
    ++pos_;
    if (auto s = parse_ident("ull"); !s) return s;
    was_null = true;
  }
  return {};
}

Status TextReader::read_bool(bool& out, std::string_view expecting) {
  // The lines below index the text at the cursor unchecked, relying on peek() to have left it on
  // the literal's first letter.
  if (peek() != Peek::Bool) return std::unexpected(invalid_type_here(expecting));
  const bool t = text_[pos_] == 't';
  ++pos_;
  if (auto s = parse_ident(t ? "rue" : "alse"); !s) return s;
  // The caller's variable is written only after the whole literal has matched.
  out = t;
  return {};
}

Status TextReader::read_string(std::string& out, std::string_view expecting) {
  if (peek() != Peek::String) return std::unexpected(invalid_type_here(expecting));
  ++pos_;
  return parse_string(out);
}

Status TextReader::read_number(Number& out, std::string_view expecting) {
  if (peek() != Peek::Number) return std::unexpected(invalid_type_here(expecting));
  return parse_number(out);
}

Status TextReader::parse_hex4(std::uint16_t& out) {
  // The cursor never passes the end of the text, so the unsigned subtraction cannot wrap. With too
  // few characters left it is moved to the end, where the error belongs.
  if (text_.size() - pos_ < 4) {
    pos_ = text_.size();
    return std::unexpected(here_error(ErrorClass::Eof, EOF_STRING));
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
  // Needed because callers pass reused strings; next_key reads every key into the same key_.
  out.clear();
  const std::size_t n = text_.size();
  for (;;) {
    const std::size_t run_end = plain_end(text_, pos_);
    // Copies a whole run of plain bytes at once, so the tests below run only for the byte that
    // stopped it. The run may be empty, for example between two escapes.
    out.append(text_.substr(pos_, run_end - pos_));
    pos_ = run_end;
    if (pos_ >= n) return std::unexpected(here_error(ErrorClass::Eof, EOF_STRING));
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
      // Checked against the rest of the text, so a sequence cut off by the end is reported as an
      // invalid code point, not as an unfinished string.
      const std::size_t len = utf8_sequence(text_.substr(pos_));
      if (len == 0) {
        ++pos_;
        return std::unexpected(here_error(ErrorClass::Syntax, "invalid unicode code point"));
      }
      out.append(text_.substr(pos_, len));
      pos_ += len;
      continue;
    }
    // Escape.
    ++pos_;
    // Only a backslash gets this far: plain bytes were consumed by the run, and the quote, control
    // characters and bytes from 0x80 up were handled above.
    if (pos_ >= n) return std::unexpected(here_error(ErrorClass::Eof, EOF_STRING));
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
        // A trailing surrogate cannot come first. Testing it before the next condition matters,
        // since that one would let it through to append_utf8 as an ordinary code point.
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
          if (pos_ >= n) return std::unexpected(here_error(ErrorClass::Eof, EOF_STRING));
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
        // Each half carries ten bits above the 0x10000 base. Example: D83D and DE00 give 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, which is written as four bytes.
        append_utf8(out, 0x10000u + ((static_cast<std::uint32_t>(u1) - 0xD800u) << 10) +
                             (static_cast<std::uint32_t>(u2) - 0xDC00u));
        break;
      }
      default:
        return std::unexpected(here_error(ErrorClass::Syntax, "invalid escape"));
    }
  }
}

// At a '-' or a digit. The literal is scanned by the JSON grammar first; then an
// integer literal that fits u64 (or, with its minus, i64) is kept exact and every other
// one is converted by std::from_chars, which rounds correctly.
Status TextReader::parse_number(Number& out) {
  const std::size_t n = text_.size();
  const std::size_t start = pos_;
  const bool negative = text_[pos_] == '-';
  if (negative) ++pos_;
  if (pos_ >= n) return std::unexpected(here_error(ErrorClass::Eof, EOF_VALUE));
  const std::size_t int_start = pos_;
  const char lead = text_[pos_++];
  if (lead == '0') {
    // JSON allows no leading zeros: 01 fails here, whereas 0, 0.5 and 0e1 go on.
    if (pos_ < n && is_digit(text_[pos_])) {
      return std::unexpected(peek_error(ErrorClass::Syntax, "invalid number"));
    }
  } else if (is_digit(lead)) {
    pos_ = digits_end(text_, pos_);
  } else {
    return std::unexpected(here_error(ErrorClass::Syntax, "invalid number"));
  }
  // The sign is left out, so that the magnitude can be read as unsigned and compared with the
  // limit for negatives.
  const std::string_view int_digits = text_.substr(int_start, pos_ - int_start);

  bool integer = true;
  std::string_view fraction;
  if (pos_ < n && text_[pos_] == '.') {
    integer = false;
    const std::size_t fraction_start = ++pos_;
    pos_ = digits_end(text_, pos_);
    if (pos_ == fraction_start) {
      // A point needs at least one digit after it. "1.x" is a syntax error, while "1." at the end
      // of the text counts as unfinished.
      if (pos_ < n) return std::unexpected(peek_error(ErrorClass::Syntax, "invalid number"));
      return std::unexpected(peek_error(ErrorClass::Eof, EOF_VALUE));
    }
    fraction = text_.substr(fraction_start, pos_ - fraction_start);
  }
  long long exponent = 0;
  if (pos_ < n && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    integer = false;
    ++pos_;
    bool exponent_negative = false;
    if (pos_ < n && (text_[pos_] == '+' || text_[pos_] == '-')) {
      exponent_negative = text_[pos_++] == '-';
    }
    if (pos_ >= n) return std::unexpected(here_error(ErrorClass::Eof, EOF_VALUE));
    if (!is_digit(text_[pos_])) {
      ++pos_;
      return std::unexpected(here_error(ErrorClass::Syntax, "invalid number"));
    }
    const std::size_t exponent_end = digits_end(text_, pos_);
    for (; pos_ < exponent_end; ++pos_) {
      // Past the cap the digits are still consumed but no longer added. The value therefore stays
      // below 1,000,000,000 and cannot overflow, however long the exponent is.
      if (exponent < EXPONENT_CAP) exponent = exponent * 10 + (text_[pos_] - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }

  const char* const data = text_.data();
  if (integer) {
    std::uint64_t u = 0;
    const auto r = std::from_chars(int_digits.data(), int_digits.data() + int_digits.size(), u);
    // A literal too big for 64 bits sets an error code here and falls through to the
    // floating-point conversion.
    if (r.ec == std::errc{}) {
      constexpr std::uint64_t MAGNITUDE_OF_MIN = std::uint64_t{1} << 63;
      if (!negative) {
        out.kind = Number::Kind::Unsigned;
        out.u = u;
        return {};
      }
      // Zero is excluded so that -0 becomes a double and keeps its sign, which an integer could
      // not hold.
      if (u != 0 && u <= MAGNITUDE_OF_MIN) {
        out.kind = Number::Kind::Negative;
        // A magnitude of 2^63 has no positive int64 counterpart to negate, so the minimum is
        // returned directly. One more, -9223372036854775809, fails the condition above and becomes
        // a double.
        out.i = u == MAGNITUDE_OF_MIN ? std::numeric_limits<std::int64_t>::min()
                                      : -static_cast<std::int64_t>(u);
        return {};
      }
    }
    // -0 and integers beyond u64 or below the signed range are floating-point numbers.
  }
  double v = 0.0;
  // Converts from the start of the literal, sign included. The grammar was checked above, so
  // from_chars sees only forms it accepts.
  const auto r = std::from_chars(data + start, data + pos_, v);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small: the decimal exponent of the first significant digit
    // tells which (the integer digits are "0" or start with a non-zero digit).
    long long magnitude = exponent;
    // 1e400 gives 400 + 1 = 401, an overflow. For 0.001e-400 the first non-zero digit has index 2
    // in the fraction, giving -400 - 2 = -402, an underflow. For a fraction of zeros only, the
    // minimum turns npos into the fraction's length.
    if (int_digits != "0") {
      magnitude += static_cast<long long>(int_digits.size());
    } else {
      magnitude -= static_cast<long long>(std::min(fraction.find_first_not_of('0'), fraction.size()));
    }
    if (magnitude > 0) return std::unexpected(here_error(ErrorClass::Syntax, "number out of range"));
    // An underflow is accepted as zero with the literal's sign: -1e-400 gives 1 - 400 = -399 and
    // reads as -0.0.
    v = negative ? -0.0 : 0.0;
  } else if (!std::isfinite(v)) {
    return std::unexpected(here_error(ErrorClass::Syntax, "number out of range"));
  }
  out.kind = Number::Kind::Float;
  out.f = v;
  return {};
}

// Reads a mismatched scalar in full to describe it, so a malformed one reports its own error
// instead of a type mismatch. The cursor then stands after the value.
Error TextReader::invalid_type_here(std::string_view expecting) {
  std::string found;
  switch (peek()) {
    case Peek::End:
      return peek_error(ErrorClass::Eof, EOF_VALUE);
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
    // Arrays and objects are named without being opened, so the cursor stays at the bracket and
    // the depth is unchanged.
    case Peek::Array: found = "sequence"; break;
    case Peek::Object: found = "map"; break;
    case Peek::Other:
      return peek_error(ErrorClass::Syntax, "expected value");
  }
  Error e = invalid_type(std::move(found), expecting);
  e.path = path();
  // Setting the offset here keeps the fix functions, which skip errors that have one, from moving
  // the position outward.
  e.offset = pos_;
  return e;
}

// --- Objects and arrays ----------------------------------------------------------------

// A spent depth budget leaves the bracket at the cursor untaken.
Status TextReader::open_container() {
  skip_ws();
  // The test comes before the decrement, so depth_ never falls to 0. From a depth of 2 one
  // container opens, and another inside it is refused.
  if (depth_ == 1) return std::unexpected(peek_error(ErrorClass::Syntax, "recursion limit exceeded"));
  --depth_;
  ++pos_;
  // Tells next_key or next_element that the coming entry is the first and has no comma before it.
  first() = true;
  return {};
}

Status TextReader::close_container() {
  // Takes the bracket without checking it. The caller must have seen it, as when next_key or
  // next_element reports that nothing is left and leaves the cursor on it.
  ++pos_;
  ++depth_;
  return {};
}

Status TextReader::begin_object() { return open_container(); }

Status TextReader::end_object() { return close_container(); }

Status TextReader::begin_array() { return open_container(); }

Status TextReader::end_array() { return close_container(); }

// The returned key is a view of key_, which the next call overwrites, nested objects included. A
// caller that needs it later must copy it before reading the value.
Status TextReader::next_key(bool& has_key, std::string_view& key) {
  has_key = false;
  skip_ws();
  if (pos_ >= text_.size()) return std::unexpected(peek_error(ErrorClass::Eof, EOF_OBJECT));
  char c = text_[pos_];
  if (c == '}') return {};
  if (first()) {
    first() = false;
  } else if (c == ',') {
    ++pos_;
    skip_ws();
  } else {
    return std::unexpected(peek_error(ErrorClass::Syntax, "expected `,` or `}`"));
  }
  if (pos_ >= text_.size()) return std::unexpected(peek_error(ErrorClass::Eof, EOF_VALUE));
  c = text_[pos_];
  if (c == '"') {
    ++pos_;
    if (auto s = parse_string(key_); !s) return s;
    key = key_;
    has_key = true;
    return {};
  }
  // A closing brace can be met here only after a comma; without one the check near the top has
  // already returned.
  if (c == '}') return std::unexpected(peek_error(ErrorClass::Syntax, "trailing comma"));
  return std::unexpected(peek_error(ErrorClass::Syntax, "key must be a string"));
}

Status TextReader::begin_member_value() {
  skip_ws();
  if (pos_ >= text_.size()) return std::unexpected(peek_error(ErrorClass::Eof, EOF_OBJECT));
  if (text_[pos_] != ':') return std::unexpected(peek_error(ErrorClass::Syntax, "expected `:`"));
  ++pos_;
  return {};
}

// Works like next_key but takes nothing of the element itself: has_element only says that the
// cursor is where a value must follow.
Status TextReader::next_element(bool& has_element) {
  has_element = false;
  skip_ws();
  if (pos_ >= text_.size()) return std::unexpected(peek_error(ErrorClass::Eof, EOF_LIST));
  const char c = text_[pos_];
  if (c == ']') return {};
  if (first()) {
    first() = false;
  } else if (c == ',') {
    ++pos_;
    skip_ws();
    if (pos_ >= text_.size()) return std::unexpected(peek_error(ErrorClass::Eof, EOF_VALUE));
    if (text_[pos_] == ']') return std::unexpected(peek_error(ErrorClass::Syntax, "trailing comma"));
  } else {
    return std::unexpected(peek_error(ErrorClass::Syntax, "expected `,` or `]`"));
  }
  has_element = true;
  return {};
}

// Closes an array from which no more elements are wanted. Anything but the closing bracket is an
// error, and a comma right before the bracket gets the more exact message.
Status TextReader::end_array_record(std::size_t) {
  skip_ws();
  if (pos_ >= text_.size()) return std::unexpected(peek_error(ErrorClass::Eof, EOF_LIST));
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

// --- Whole values ----------------------------------------------------------------------

Status TextReader::read_value(Value& out) {
  // Calls itself for nested values; the depth budget spent in open_container bounds that
  // recursion.
  switch (peek()) {
    case Peek::End:
      return std::unexpected(peek_error(ErrorClass::Eof, EOF_VALUE));
    case Peek::Other:
      return std::unexpected(peek_error(ErrorClass::Syntax, "expected value"));
    case Peek::Null:
      ++pos_;
      out.kind = Value::Kind::Null;
      return parse_ident("ull");
    case Peek::Bool:
      out.kind = Value::Kind::Bool;
      return read_bool(out.boolean, "");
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
        // Pushed only while the element is read, so a missing comma is reported with the array's
        // own path.
        push_index(k);
        // Buffered values are mostly small: one allocation for the first few.
        if (out.items.empty()) out.items.reserve(4);
        out.items.emplace_back();
        // A failure returns without pop(). The error has already copied its path, but the reader's
        // own segments are not unwound.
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
        // The key is copied at once because a nested object reuses key_. Each key appends a
        // member, so duplicates are all kept, in text order.
        out.members.emplace_back().key.assign(key);
        if (auto s = begin_member_value(); !s) return s;
        // Pushed after the colon was taken: a missing colon carries the object's path, a bad value
        // the member's.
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
  // The value is built and dropped, so a skipped part is checked as strictly as one that is kept
  // and counts against the depth budget too.
  Value scratch;
  return read_value(scratch);
}

Status TextReader::finish() {
  skip_ws();
  if (pos_ < text_.size()) {
    Error e = peek_error(ErrorClass::Syntax, "trailing characters");
    // What follows the document belongs to no value in it, so this error carries a position but no
    // path.
    e.path.clear();
    return std::unexpected(std::move(e));
  }
  return {};
}

std::expected<Value, Error> parse_value(std::string_view text) {
  return read_text_document<Value>(text, [](TextReader& r, Value& v) { return r.read_value(v); });
}

}  // namespace tellavor::platform::json
