// What both readers share: failures with their class, position and path; numbers as the
// text wrote them; the neutral buffered form of any value; what the next value starts
// with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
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

  double as_double() const {
    switch (kind) {
      case Kind::Unsigned: return static_cast<double>(u);
      case Kind::Negative: return static_cast<double>(i);
      case Kind::Float: return f;
    }
    return f;
  }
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

// What the next value starts with.
enum class Peek : std::uint8_t { Null, Bool, Number, String, Array, Object, End, Other };

inline constexpr int DEPTH_BUDGET = 128;

}  // namespace tellavor::platform::json
