// The reader's failure texts and value descriptions.
#include "platform/json/messages.hpp"

#include <charconv>
#include <utility>

#include "platform/json/writer.hpp"

namespace tellavor::platform::json {

// Keys are joined by dots and indexes stand in brackets without one: key a, index 2, key b gives
// "a[2].b". The flag drops after an index too, so a key that follows a leading index still gets
// its dot: "[0].x".
std::string path_text(const std::vector<PathSegment>& path) {
  std::string out;
  bool first = true;
  for (const auto& seg : path) {
    if (seg.is_index) {
      out += '[';
      out += std::to_string(seg.index);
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

void append_debug_quoted(std::string& out, std::string_view text) {
  static constexpr char HEX[] = "0123456789abcdef";
  out += '"';
  for (const char ch : text) {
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
          if (c >> 4) out += HEX[c >> 4];
          out += HEX[c & 0xF];
          out += '}';
        } else {
          // Bytes from 0x80 up also end here, so UTF-8 text passes through unchanged and malformed
          // bytes are not repaired.
          out += ch;
        }
    }
  }
  out += '"';
}

std::string describe(const Number& n) {
  switch (n.kind) {
    case Number::Kind::Unsigned: return "integer `" + std::to_string(n.u) + "`";
    case Number::Kind::Negative: return "integer `" + std::to_string(n.i) + "`";
    case Number::Kind::Float: {
      std::string s = "floating point `";
      // Floats go through the writer's append_number rather than std::to_string, which would
      // always print six decimals.
      append_number(s, n.f);
      s += '`';
      return s;
    }
  }
  return {};
}

std::string describe_string(std::string_view s) {
  std::string out = "string ";
  append_debug_quoted(out, s);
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
  // Only the class and the text are set. The reader adds the path with stamp() and the offset with
  // one of its fix functions.
  e.cls = ErrorClass::Data;
  e.message = std::move(message);
  return e;
}

namespace {

// "<what>: <found>, expected <expecting>".
Error found_but_expected(std::string_view what, std::string_view found, std::string_view expecting) {
  std::string m(what);
  m.append(": ").append(found).append(", expected ").append(expecting);
  return custom_error(std::move(m));
}

}  // namespace

Error invalid_type(std::string found, std::string_view expecting) {
  return found_but_expected("invalid type", found, expecting);
}

Error invalid_value(std::string found, std::string_view expecting) {
  return found_but_expected("invalid value", found, expecting);
}

Error invalid_length(std::size_t len, std::string_view expecting) {
  // This text has no colon after its first words, unlike the two above, so it does not share their
  // helper.
  std::string m = "invalid length " + std::to_string(len) + ", expected ";
  m.append(expecting);
  return custom_error(std::move(m));
}

std::string expected_names(std::span<const std::string_view> names) {
  std::string out;
  // An empty list would leave a bare "one of " here; unknown_name therefore handles that case
  // itself before calling.
  if (names.size() != 1 && names.size() != 2) out += "one of ";
  for (std::size_t k = 0; k < names.size(); ++k) {
    // Exactly two names are joined by "or"; longer lists use commas throughout, with no "or"
    // before the last name.
    if (k) out += names.size() == 2 ? " or " : ", ";
    out += '`';
    out.append(names[k]);
    out += '`';
  }
  return out;
}

namespace {

// "unknown {what} `{name}`, expected {names}" or ", there are no {what}s".
Error unknown_name(std::string_view what, std::string_view name,
                   std::span<const std::string_view> names) {
  std::string m = "unknown ";
  m.append(what);
  m += " `";
  m.append(name);
  if (names.empty()) {
    // This branch closes the backtick itself, and the plural is just the word plus s: "field"
    // gives "there are no fields".
    m += "`, there are no ";
    m.append(what);
    m += 's';
  } else {
    m += "`, expected ";
    m += expected_names(names);
  }
  return custom_error(std::move(m));
}

}  // namespace

Error unknown_field(std::string_view key, std::span<const std::string_view> names) {
  return unknown_name("field", key, names);
}

Error unknown_variant(std::string_view name, std::span<const std::string_view> variants) {
  return unknown_name("variant", name, variants);
}

}  // namespace tellavor::platform::json
