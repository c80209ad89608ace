// Strict streaming JSON reader (RFC 8259, UTF-8) with a record mapping on top of it.
// The text is read in one pass; only values that have alternative forms are buffered
// into a neutral `Value`. Failures carry 1-based line and byte column, the path of the
// innermost value being read, and whether the text itself or the mapping failed.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tellavor::platform::json {

// Failure classes: the first two are failures of the text itself.
enum class ErrorClass : std::uint8_t {
  Syntax,  // malformed text, bad number, depth budget spent, trailing characters
  Eof,     // the text ended inside a value
  Data,    // raised by the record mapping (wrong type, missing field, ...)
};

// One step of a path: a key, or an index into a list.
struct PathSegment {
  std::string key;
  std::size_t index = 0;
  bool is_index = false;
};

// Writes a path: keys joined by ".", indices as "[i]" with no "." before them; the
// empty path is the empty text. Example: charts[0].bodies[2].lon
std::string path_text(const std::vector<PathSegment>& path);

struct Error {
  ErrorClass cls = ErrorClass::Data;
  std::string message;
  std::size_t line = 0;    // 1-based; 0 when the position is unknown
  std::size_t column = 0;  // bytes from the start of the line
  std::vector<PathSegment> path;

  bool of_text() const { return cls != ErrorClass::Data; }
  // The message, followed by " at line L column C" when the line is known.
  std::string display() const;

  // Internal: byte offset of the failure until the reader turns it into line/column.
  std::optional<std::size_t> offset;
};

using Status = std::expected<void, Error>;

// A JSON number as the text wrote it: an integer literal that fits u64 or i64, or any
// other number correctly rounded to the nearest double.
struct Number {
  enum class Kind : std::uint8_t { Unsigned, Negative, Float };
  Kind kind = Kind::Unsigned;
  std::uint64_t u = 0;  // Unsigned
  std::int64_t i = 0;   // Negative (always < 0)
  double f = 0.0;       // Float

  double as_double() const;
};

// The neutral buffered form of any JSON value. Object members keep document order and
// repeated keys.
struct Member;
struct Value {
  enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  Number number;
  std::string string;
  std::vector<Value> items;
  std::vector<Member> members;
};
struct Member {
  std::string key;
  Value value;
};

// Describes a value in the reader's words for "invalid type"/"invalid value" messages:
// null, boolean `true`, integer `5`, floating point `1.5`, string "x", sequence, map.
std::string describe(const Value& v);
std::string describe(const Number& n);
std::string describe_string(std::string_view s);

// "invalid type: {found}, expected {expecting}" and friends, without position.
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

// What the next value starts with.
enum class Peek : std::uint8_t { Null, Bool, Number, String, Array, Object, End, Other };

inline constexpr int DEPTH_BUDGET = 128;

namespace detail {

// The first byte at or after `p` (before `end`) that a string cannot copy as it is:
// '"', '\\', a control character or a byte of a multi-byte UTF-8 sequence. Sixteen
// bytes at a time where SSE2 is there, then eight as one word, then one by one.
[[gnu::always_inline]] inline const char* plain_run_end(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x20);
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // As signed bytes, both the controls and the bytes from 0x80 up are below 0x20.
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote),
                                                  _mm_cmpeq_epi8(v, backslash)),
                                     _mm_cmplt_epi8(v, space));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask != 0) return p + __builtin_ctz(mask);
    p += 16;
  }
#endif
  constexpr std::uint64_t ones = 0x0101010101010101ull;
  constexpr std::uint64_t highs = 0x8080808080808080ull;
  while (end - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    const std::uint64_t q = w ^ (ones * '"');
    const std::uint64_t b = w ^ (ones * '\\');
    // A borrow only ever marks bytes above a byte that is itself marked, so the lowest
    // mark is exact (little-endian: the first byte in the text).
    const std::uint64_t special =
        (((q - ones) & ~q) | ((b - ones) & ~b) | ((w - ones * 0x20) & ~w) | w) & highs;
    if (special != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return p + (__builtin_ctzll(special) >> 3);
      } else {
        break;
      }
    }
    p += 8;
  }
  for (; p < end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
  }
  return p;
}

inline constexpr std::uint64_t kPow10Int[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                       100000000};

// The leading ASCII digits among the eight bytes at `p` (all readable): how many, and
// their value. One word at a time (SWAR): the digit bytes minus '0' are 0..9; pairs,
// then quads, then the two halves are combined by multiply-and-shift.
[[gnu::always_inline]] inline unsigned eight_digits(const char* p, std::uint64_t& value) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native != std::endian::little) {
    value = 0;
    return 0;  // the byte loops after it read the digits
  }
  const std::uint64_t x = w ^ 0x3030303030303030ull;
  // A byte is no digit when x >= 10 there; a carry only marks bytes after a marked one.
  const std::uint64_t nondigit = ((x + 0x7676767676767676ull) | x) & 0x8080808080808080ull;
  const unsigned count = nondigit ? static_cast<unsigned>(__builtin_ctzll(nondigit)) >> 3 : 8;
  if (count == 0) {
    value = 0;
    return 0;
  }
  // The digits to the top bytes: the bytes below them count as leading zeros.
  std::uint64_t d = x << (8 * (8 - count));
  d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFull;
  d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFull;
  d = (d * 10000 + (d >> 32)) & 0xFFFFFFFFull;
  value = d;
  return count;
}

inline constexpr double kPow10Float[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};

}  // namespace detail

// Streaming cursor over one text. All reads skip leading white space (space, tab, line
// feed, carriage return). Errors it creates carry the current path; errors raised by the
// mapping get their position when they leave the enclosing value (`fix_*`).
//
// The common successful steps are inline; every failure, and every case off the plain
// path (escapes, short texts, broken literals), goes to the out-of-line reading, which
// builds the message, position and path.
class TextReader {
 public:
  explicit TextReader(std::string_view text) : text_(text) { segs_.reserve(16); }

  static constexpr bool has_positions = true;

  [[gnu::always_inline]] Peek peek() {
    skip_ws();
    if (pos_ >= text_.size()) return Peek::End;
    const char c = text_[pos_];
    if (c == '"') return Peek::String;
    if ((c >= '0' && c <= '9') || c == '-') return Peek::Number;
    switch (c) {
      case '{': return Peek::Object;
      case '[': return Peek::Array;
      case 'n': return Peek::Null;
      case 't':
      case 'f': return Peek::Bool;
      default: return Peek::Other;
    }
  }
  // Takes a null literal when one is next; `was_null` tells whether it did.
  [[gnu::always_inline]] Status take_null(bool& was_null) {
    skip_ws();
    was_null = false;
    if (pos_ < text_.size() && text_[pos_] == 'n') {
      if (!has_literal("null")) return take_null_slow(was_null);
      pos_ += 4;
      was_null = true;
    }
    return {};
  }
  [[gnu::always_inline]] Status read_string(std::string& out, std::string_view expecting) {
    if (peek() != Peek::String) return fail_invalid_type(expecting);
    ++pos_;
    return parse_string(out);
  }
  [[gnu::always_inline]] Status read_bool(bool& out, std::string_view expecting) {
    if (peek() != Peek::Bool) return fail_invalid_type(expecting);
    if (text_[pos_] == 't' ? has_literal("true") : has_literal("false")) {
      out = text_[pos_] == 't';
      pos_ += out ? 4 : 5;
      return {};
    }
    return read_bool_slow(out);
  }
  [[gnu::always_inline]] Status read_number(Number& out, std::string_view expecting) {
    if (peek() != Peek::Number) return fail_invalid_type(expecting);
    if (parse_short_number(out)) return {};
    return parse_number(out);
  }
  // Reads any value into `out` (depth budget and path tracking apply inside).
  Status read_value(Value& out);
  // Reads and drops any value, checking its syntax.
  Status skip_value();

  // Object: begin (spends depth), then next_key until it reports no key; after each key
  // call begin_member_value() before reading the value; end_object() at the end.
  [[gnu::always_inline]] Status begin_object() { return open_container(); }
  // `key` stays valid until the next call that reads text.
  [[gnu::always_inline]] Status next_key(bool& has_key, std::string_view& key) {
    has_key = false;
    skip_ws();
    const std::size_t n = text_.size();
    if (pos_ < n) {
      const char c = text_[pos_];
      if (c == '}') return {};
      std::size_t at = pos_;
      if (!first()) {
        if (c != ',') return next_key_slow(has_key, key);
        at = skip_ws_from(at + 1);
      }
      if (at < n && text_[at] == '"') {
        const char* const data = text_.data();
        const char* const stop = detail::plain_run_end(data + at + 1, data + n);
        if (stop < data + n && *stop == '"') {
          const auto close = static_cast<std::size_t>(stop - data);
          key = std::string_view(data + at + 1, close - at - 1);
          first() = false;
          pos_ = close + 1;
          has_key = true;
          return {};
        }
      }
    }
    return next_key_slow(has_key, key);
  }
  [[gnu::always_inline]] Status begin_member_value() {
    skip_ws();
    if (pos_ < text_.size() && text_[pos_] == ':') {
      ++pos_;
      return {};
    }
    return begin_member_value_slow();
  }
  // next_key has seen the closing brace.
  [[gnu::always_inline]] Status end_object() { return close_container(); }
  // Array: begin (spends depth), next_element until no element, end_array().
  [[gnu::always_inline]] Status begin_array() { return open_container(); }
  [[gnu::always_inline]] Status next_element(bool& has_element) {
    has_element = false;
    skip_ws();
    const std::size_t n = text_.size();
    if (pos_ < n) {
      const char c = text_[pos_];
      if (c == ']') return {};
      if (first()) {
        first() = false;
        has_element = true;
        return {};
      }
      if (c == ',') {
        const std::size_t at = skip_ws_from(pos_ + 1);
        if (at < n && text_[at] != ']') {
          pos_ = at;
          has_element = true;
          return {};
        }
      }
    }
    return next_element_slow(has_element);
  }
  [[gnu::always_inline]] Status end_array() { return close_container(); }
  // After reading a record's fields from an array: the array must close here.
  Status end_array_record(std::size_t fields_read);

  // The "invalid type" failure for the value at the cursor (takes it like the reader
  // does: literals, numbers and strings are consumed; brackets are not).
  Error invalid_type_here(std::string_view expecting);
  // Positions an error that carries none yet. For a failure leaving an object or an
  // array, the closing part is taken first, as the reader does when it unwinds.
  void fix(Error& e);
  void fix_after_object(Error& e);
  void fix_after_array(Error& e);
  // Stamps the current path on a mapping error (raised by the caller).
  Error stamp(Error e) const;

  void push_key(std::string key);
  // A key that outlives the reader (a record's own key name): no copy is made.
  void push_static_key(std::string_view key) { segs_.push_back({key, 0, false, false}); }
  void push_index(std::size_t index) { segs_.push_back({{}, index, true, false}); }
  void pop() {
    if (segs_.back().owned) owned_.pop_back();
    segs_.pop_back();
  }
  std::vector<PathSegment> path() const;

  // After the value: only white space may follow.
  Status finish();
  // Turns the error's byte offset into line and column.
  void locate(Error& e) const;
  std::size_t offset() const { return pos_; }

 private:
  static bool is_ws(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
  // Every white space byte is at most ' ': one comparison passes the usual next byte.
  [[gnu::always_inline]] std::size_t skip_ws_from(std::size_t at) const {
    while (at < text_.size()) {
      const char c = text_[at];
      if (static_cast<unsigned char>(c) > ' ' || !is_ws(c)) break;
      ++at;
    }
    return at;
  }
  [[gnu::always_inline]] void skip_ws() {
    if (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) > ' ') return;
    pos_ = skip_ws_from(pos_);
  }
  // The flag of the innermost open object or array.
  [[gnu::always_inline]] bool& first() { return first_[DEPTH_BUDGET - 1 - depth_]; }
  // Steps into an object or array at the cursor (spends depth) and out past its closing
  // bracket (gives the depth back).
  [[gnu::always_inline]] Status open_container() {
    skip_ws();
    if (depth_ == 1) return fail_depth();
    --depth_;
    ++pos_;
    first() = true;
    return {};
  }
  [[gnu::always_inline]] Status close_container() {
    ++pos_;
    ++depth_;
    return {};
  }
  // The whole literal stands at the cursor.
  [[gnu::always_inline]] bool has_literal(std::string_view word) const {
    return text_.size() - pos_ >= word.size() &&
           std::memcmp(text_.data() + pos_, word.data(), word.size()) == 0;
  }
  Error syntax_at(ErrorClass cls, std::string_view message, std::size_t offset) const;
  Error peek_error(ErrorClass cls, std::string_view message) const;
  Error here_error(ErrorClass cls, std::string_view message) const;
  Status parse_ident(std::string_view rest);
  Status parse_string(std::string& out);
  // A string as a view of the text when it holds no escape, else unescaped into
  // `scratch`.
  Status parse_string_view(std::string_view& out, std::string& scratch);
  Status parse_number(Number& out);
  // The usual literal, taken when it is one: an integer of one to seven digits, or such
  // an integer with one to seven fraction digits and no exponent. Both are exact (the
  // digits stay below 2^53, the power of ten is a double), so the one division rounds
  // correctly and the result is the one parse_number gives. False: nothing taken.
  [[gnu::always_inline]] bool parse_short_number(Number& out) {
    const char* const data = text_.data();
    // Sign, two chunks of eight and the byte after them.
    if (text_.size() - pos_ < 18) return false;
    const char* p = data + pos_;
    const bool negative = *p == '-';
    p += negative;
    std::uint64_t whole = 0;
    const unsigned kw = detail::eight_digits(p, whole);
    if (kw == 0 || kw == 8 || (*p == '0' && kw > 1)) return false;
    const char* q = p + kw;
    if (*q == '.') {
      std::uint64_t frac = 0;
      const unsigned kf = detail::eight_digits(q + 1, frac);
      if (kf == 0 || kf == 8) return false;
      const char* const end = q + 1 + kf;
      if (*end == 'e' || *end == 'E') return false;
      const double v = static_cast<double>(whole * detail::kPow10Int[kf] + frac) /
                       detail::kPow10Float[kf];
      out.kind = Number::Kind::Float;
      out.f = negative ? -v : v;
      pos_ = static_cast<std::size_t>(end - data);
      return true;
    }
    if (*q == 'e' || *q == 'E' || (negative && whole == 0)) return false;
    if (negative) {
      out.kind = Number::Kind::Negative;
      out.i = -static_cast<std::int64_t>(whole);
    } else {
      out.kind = Number::Kind::Unsigned;
      out.u = whole;
    }
    pos_ = static_cast<std::size_t>(q - data);
    return true;
  }
  Status parse_hex4(std::uint16_t& out);

  // The full readings behind the inline steps (all failures are built here).
  [[gnu::noinline]] Status fail_invalid_type(std::string_view expecting);
  [[gnu::noinline]] Status fail_depth();
  [[gnu::noinline]] Status take_null_slow(bool& was_null);
  [[gnu::noinline]] Status read_bool_slow(bool& out);
  [[gnu::noinline]] Status next_key_slow(bool& has_key, std::string_view& key);
  [[gnu::noinline]] Status begin_member_value_slow();
  [[gnu::noinline]] Status next_element_slow(bool& has_element);

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = DEPTH_BUDGET;
  std::string key_scratch_;
  // Per open object/array (at most the depth budget): no member taken yet.
  std::array<bool, DEPTH_BUDGET> first_{};
  // The path as views; keys read from the text are kept in `owned_` (a deque, so the
  // views stay valid while it grows).
  struct Seg {
    std::string_view key;
    std::size_t index;
    bool is_index;
    bool owned;
  };
  std::vector<Seg> segs_;
  std::deque<std::string> owned_;
};

// Parses a whole text into a Value (nothing but white space may follow). Line and
// column are filled in on failure.
std::expected<Value, Error> parse_value(std::string_view text);

// Cursor over a buffered Value, with the same operations as TextReader. Failures carry
// no position (line 0), as every failure raised on buffered data does; an array read as
// a record must not hold more elements than the record has fields.
class ValueReader {
 public:
  explicit ValueReader(const Value& root) : cur_(&root) {}

  static constexpr bool has_positions = false;

  Peek peek();
  Status take_null(bool& was_null);
  Status read_string(std::string& out, std::string_view expecting);
  Status read_bool(bool& out, std::string_view expecting);
  Status read_number(Number& out, std::string_view expecting);
  Status read_value(Value& out);
  Status skip_value() { return {}; }

  Status begin_object();
  Status next_key(bool& has_key, std::string_view& key);
  Status begin_member_value() { return {}; }
  Status end_object();
  Status begin_array();
  Status next_element(bool& has_element);
  Status end_array();
  // Elements left over fail with "invalid length N, expected fewer elements in array".
  Status end_array_record(std::size_t fields_read);

  Error invalid_type_here(std::string_view expecting);
  void fix(Error&) {}
  void fix_after_object(Error&) {}
  void fix_after_array(Error&) {}
  Error stamp(Error e) const;

  void push_key(std::string key);
  void push_static_key(std::string_view key) { push_key(std::string(key)); }
  void push_index(std::size_t index);
  void pop() { path_.pop_back(); }
  const std::vector<PathSegment>& path() const { return path_; }

  // The value the next read takes.
  const Value& current() const { return *cur_; }

 private:
  struct Frame {
    const Value* container;
    std::size_t next;
  };
  const Value* cur_;
  std::vector<Frame> stack_;
  std::vector<PathSegment> path_;
};

}  // namespace tellavor::platform::json
