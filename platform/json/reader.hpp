// Strict streaming JSON reader (RFC 8259, UTF-8) with a record mapping on top of it.
// The text is read in one pass; only values that have alternative forms are buffered
// into a neutral `Value` (read again through `ValueReader`). Failures carry 1-based line
// and byte column, the path of the innermost value being read, and whether the text
// itself or the mapping failed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/messages.hpp"
#include "platform/json/value.hpp"
#include "platform/json/value_reader.hpp"

namespace tellavor::platform::json {

// Streaming cursor over one text. All reads skip leading white space (space, tab, line
// feed, carriage return). Errors it creates carry the current path; errors raised by the
// mapping get their position when they leave the enclosing value (`fix_*`).
class TextReader {
 public:
  explicit TextReader(std::string_view text) : text_(text) { segs_.reserve(16); }

  static constexpr bool has_positions = true;

  Peek peek() {
    skip_ws();
    if (pos_ >= text_.size()) return Peek::End;
    switch (text_[pos_]) {
      case '"': return Peek::String;
      case '{': return Peek::Object;
      case '[': return Peek::Array;
      case 'n': return Peek::Null;
      case 't':
      case 'f': return Peek::Bool;
      case '-':
      case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9': return Peek::Number;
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
  // `key` stays valid until the next key is read.
  Status next_key(bool& has_key, std::string_view& key);
  Status begin_member_value();
  // next_key has seen the closing brace.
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
  // Called before every token: inline, so that it costs a compare when nothing is to
  // skip. The scan runs on a local index (a char load may alias the cursor).
  void skip_ws() {
    std::size_t at = pos_;
    while (at < text_.size() && is_ws(text_[at])) ++at;
    pos_ = at;
  }
  static bool is_ws(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
  // The flag of the innermost open object or array: no member taken yet.
  bool& first() { return first_[DEPTH_BUDGET - 1 - depth_]; }
  // Steps into an object or array at the cursor (spends depth) and out past its closing
  // bracket (gives the depth back).
  Status open_container();
  Status close_container();
  // A failure at `offset`; at the cursor (`here`); or just past the byte at the cursor,
  // which was looked at but not taken (`peek`).
  Error syntax_at(ErrorClass cls, std::string_view message, std::size_t offset) const;
  Error peek_error(ErrorClass cls, std::string_view message) const;
  Error here_error(ErrorClass cls, std::string_view message) const;
  Status parse_ident(std::string_view rest);
  Status parse_string(std::string& out);
  Status parse_hex4(std::uint16_t& out);
  Status parse_number(Number& out);

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = DEPTH_BUDGET;
  std::string key_;  // the last key read (next_key's view)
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

}  // namespace tellavor::platform::json
