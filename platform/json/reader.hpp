// Strict streaming JSON reader (RFC 8259, UTF-8) with a record mapping on top of it.
// The text is read in one pass; only values that have alternative forms are buffered
// into a neutral `Value`. Failures carry 1-based line and byte column, the path of the
// innermost value being read, and whether the text itself or the mapping failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Streaming cursor over one text. All reads skip leading white space (space, tab, line
// feed, carriage return). Errors it creates carry the current path; errors raised by the
// mapping get their position when they leave the enclosing value (`fix_*`).
class TextReader {
 public:
  explicit TextReader(std::string_view text) : text_(text) {}

  static constexpr bool has_positions = true;

  Peek peek() {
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
  Status take_null(bool& was_null);
  Status read_string(std::string& out, std::string_view expecting);
  Status read_bool(bool& out, std::string_view expecting);
  Status read_number(Number& out, std::string_view expecting);
  // Reads any value into `out` (depth budget and path tracking apply inside).
  Status read_value(Value& out);
  // Reads and drops any value, checking its syntax.
  Status skip_value();

  // Object: begin (spends depth), then next_key until it reports no key; after each key
  // call begin_member_value() before reading the value; end_object() at the end.
  Status begin_object();
  // `key` stays valid until the next call that reads text.
  Status next_key(bool& has_key, std::string_view& key);
  Status begin_member_value();
  Status end_object();
  // Array: begin (spends depth), next_element until no element, end_array().
  Status begin_array();
  Status next_element(bool& has_element);
  Status end_array();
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
  void skip_ws() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') break;
      ++pos_;
    }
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
  Status parse_hex4(std::uint16_t& out);
  Status enter();

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = DEPTH_BUDGET;
  std::string key_scratch_;
  std::vector<char> first_;  // per open object/array: no member taken yet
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
