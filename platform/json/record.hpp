// Record mapping over a reader (TextReader or ValueReader): a record is read from a JSON
// object (any subset of its keys, any order) or from an array of its fields in
// declaration order; lists, free-form maps and the scalar field rules sit beside it.
// Every failure names the innermost value being read (the reader's path).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/json/reader.hpp"

namespace tellavor::platform::json {

enum class Presence : std::uint8_t {
  Required,   // absent: "missing field"; short array: "invalid length"
  Optional,   // absent or null: not given
  Defaulted,  // absent: the default; may be left off the end of the array form
};

struct RecordShape {
  std::string_view expecting;   // "struct Placement"
  std::string_view array_form;  // "struct Placement with 3 elements"
  std::span<const std::string_view> keys;
  std::span<const Presence> presence;
  bool reject_unknown = true;   // false: unknown keys are read and dropped
};

// Reads one record at the cursor. `read_field(index)` reads the value of field `index`
// (the cursor stands at it, the path holds its key or index). At most 64 fields.
template <class Reader, class ReadField>
Status read_record(Reader& r, const RecordShape& shape, ReadField&& read_field) {
  const Peek p = r.peek();
  const std::size_t n = shape.keys.size();
  if (p == Peek::Object) {
    if (auto s = r.begin_object(); !s) return s;
    Status st = [&]() -> Status {
      std::uint64_t seen = 0;
      std::string_view key;
      // Keys mostly come in declaration order: the search starts after the field found
      // last and wraps around (a record's field names are distinct, so the field found
      // is the same wherever the search starts).
      std::size_t next = 0;
      for (;;) {
        bool has = false;
        if (auto s = r.next_key(has, key); !s) return s;
        if (!has) break;
        std::size_t idx = n;
        for (std::size_t k = next, left = n; left > 0; --left) {
          const std::string_view want = shape.keys[k];
          if (want == key) {
            idx = k;
            break;
          }
          if (++k == n) k = 0;
        }
        next = idx + 1 < n ? idx + 1 : 0;
        if (idx == n) {
          if (shape.reject_unknown) {
            r.push_key(std::string(key));
            return std::unexpected(r.stamp(unknown_field(key, shape.keys)));
          }
          if (auto s = r.begin_member_value(); !s) return s;
          r.push_key(std::string(key));
          if (auto s = r.skip_value(); !s) return s;
          r.pop();
          continue;
        }
        const std::uint64_t bit = std::uint64_t{1} << idx;
        if (seen & bit) {
          std::string m = "duplicate field `";
          m.append(key);
          m += '`';
          return std::unexpected(r.stamp(custom_error(std::move(m))));
        }
        seen |= bit;
        // Until the colon is taken the member's value has not started: a failure there
        // is the record's own.
        if (auto s = r.begin_member_value(); !s) return s;
        r.push_static_key(shape.keys[idx]);
        if (auto s = read_field(idx); !s) return s;
        r.pop();
      }
      for (std::size_t k = 0; k < n; ++k) {
        if (shape.presence[k] == Presence::Required && !(seen & (std::uint64_t{1} << k))) {
          std::string m = "missing field `";
          m.append(shape.keys[k]);
          m += '`';
          return std::unexpected(r.stamp(custom_error(std::move(m))));
        }
      }
      return r.end_object();
    }();
    if (!st) r.fix_after_object(st.error());
    return st;
  }
  if (p == Peek::Array) {
    if (auto s = r.begin_array(); !s) return s;
    Status st = [&]() -> Status {
      std::size_t k = 0;
      for (; k < n; ++k) {
        // Looking for the next element is the array's own reading: a missing comma or
        // the end of the text there is reported at the record's path, not at [k].
        bool has = false;
        if (auto s = r.next_element(has); !s) return s;
        if (!has) {
          if (shape.presence[k] == Presence::Defaulted) break;
          return std::unexpected(r.stamp(invalid_length(k, shape.array_form)));
        }
        r.push_index(k);
        if (auto s = read_field(k); !s) return s;
        r.pop();
      }
      return r.end_array_record(k);
    }();
    if (!st) r.fix_after_array(st.error());
    return st;
  }
  return std::unexpected(r.invalid_type_here(shape.expecting));
}

// A list: `read_element(index)` reads element `index` at the cursor.
template <class Reader, class ReadElement>
Status read_list(Reader& r, std::string_view expecting, ReadElement&& read_element) {
  if (r.peek() != Peek::Array) return std::unexpected(r.invalid_type_here(expecting));
  if (auto s = r.begin_array(); !s) return s;
  Status st = [&]() -> Status {
    for (std::size_t k = 0;; ++k) {
      // A failure while the next element is sought (a missing or trailing comma, the end
      // of the text) belongs to the list itself; only the element's own reading is at [k].
      bool has = false;
      if (auto s = r.next_element(has); !s) return s;
      if (!has) return r.end_array();
      r.push_index(k);
      if (auto s = read_element(k); !s) return s;
      r.pop();
    }
  }();
  if (!st) r.fix_after_array(st.error());
  return st;
}

// A free-form object: `read_entry(key)` reads the value of each member in document order
// (repeated keys are handed over again; the caller keeps the last).
template <class Reader, class ReadEntry>
Status read_map(Reader& r, std::string_view expecting, ReadEntry&& read_entry) {
  if (r.peek() != Peek::Object) return std::unexpected(r.invalid_type_here(expecting));
  if (auto s = r.begin_object(); !s) return s;
  Status st = [&]() -> Status {
    std::string_view key;
    for (;;) {
      bool has = false;
      if (auto s = r.next_key(has, key); !s) return s;
      if (!has) return r.end_object();
      std::string owned(key);
      if (auto s = r.begin_member_value(); !s) return s;
      r.push_key(owned);
      if (auto s = read_entry(static_cast<const std::string&>(owned)); !s) return s;
      r.pop();
    }
  }();
  if (!st) r.fix_after_object(st.error());
  return st;
}

// --- Scalar fields -----------------------------------------------------------------------

template <class Reader>
Status read_text(Reader& r, std::string& out) {
  return r.read_string(out, "a string");
}

// An optional field: null clears `out`; any other value is read in place by
// `read(r, value)`.
template <class Reader, class T, class Read>
Status read_optional(Reader& r, std::optional<T>& out, Read read) {
  bool was_null = false;
  if (auto s = r.take_null(was_null); !s) return s;
  if (was_null) {
    out.reset();
    return {};
  }
  out.emplace();
  return read(r, *out);
}

template <class Reader>
Status read_optional_text(Reader& r, std::optional<std::string>& out) {
  return read_optional(r, out, [](Reader& rr, std::string& v) { return read_text(rr, v); });
}

template <class Reader>
Status read_flag(Reader& r, bool& out) {
  return r.read_bool(out, "a boolean");
}

template <class Reader>
Status read_optional_flag(Reader& r, std::optional<bool>& out) {
  bool was_null = false;
  if (auto s = r.take_null(was_null); !s) return s;
  if (was_null) {
    out.reset();
    return {};
  }
  bool v = false;
  if (auto s = r.read_bool(v, "a boolean"); !s) return s;
  out = v;
  return {};
}

// An unsigned integer from an integer literal only: a fraction or exponent (or -0) is a
// wrong type; a negative value or one above `max` is an invalid value. `expecting` is
// the type's name: "u16", "u32", "u64".
template <class Reader>
Status read_unsigned(Reader& r, std::uint64_t& out, std::uint64_t max, std::string_view expecting) {
  Number n;
  if (auto s = r.read_number(n, expecting); !s) return s;
  Error e;
  switch (n.kind) {
    case Number::Kind::Unsigned:
      if (n.u <= max) {
        out = n.u;
        return {};
      }
      e = invalid_value(describe(n), expecting);
      break;
    case Number::Kind::Negative: e = invalid_value(describe(n), expecting); break;
    case Number::Kind::Float: e = invalid_type(describe(n), expecting); break;
  }
  e = r.stamp(std::move(e));
  r.fix(e);
  return std::unexpected(std::move(e));
}

// A signed integer from an integer literal only ("i32": min/max of that type).
template <class Reader>
Status read_signed(Reader& r, std::int64_t& out, std::int64_t min, std::int64_t max,
                   std::string_view expecting) {
  Number n;
  if (auto s = r.read_number(n, expecting); !s) return s;
  Error e;
  switch (n.kind) {
    case Number::Kind::Unsigned:
      if (n.u <= static_cast<std::uint64_t>(max)) {
        out = static_cast<std::int64_t>(n.u);
        return {};
      }
      e = invalid_value(describe(n), expecting);
      break;
    case Number::Kind::Negative:
      if (n.i >= min) {
        out = n.i;
        return {};
      }
      e = invalid_value(describe(n), expecting);
      break;
    case Number::Kind::Float: e = invalid_type(describe(n), expecting); break;
  }
  e = r.stamp(std::move(e));
  r.fix(e);
  return std::unexpected(std::move(e));
}

// Any JSON number as a 64-bit float (integer literals become the nearest double).
template <class Reader>
Status read_double(Reader& r, double& out) {
  Number n;
  if (auto s = r.read_number(n, "f64"); !s) return s;
  out = n.as_double();
  return {};
}

// A unit enum given as its name ("placidus") or as a one-key object whose value is null
// ({"placidus":null}). `index` receives the variant's position in `variants`.
template <class Reader>
Status read_unit_variant(Reader& r, std::span<const std::string_view> variants,
                         std::size_t& index) {
  Value v;
  if (auto s = r.read_value(v); !s) return s;
  const auto fail = [&](Error e) -> Status {
    e = r.stamp(std::move(e));
    r.fix(e);
    return std::unexpected(std::move(e));
  };
  const std::string* name = nullptr;
  const Value* payload = nullptr;
  if (v.kind == Value::Kind::String) {
    name = &v.string;
  } else if (v.kind == Value::Kind::Object) {
    if (v.members.size() != 1) return fail(invalid_value("map", "map with a single key"));
    name = &v.members[0].key;
    payload = &v.members[0].value;
  } else {
    return fail(invalid_type(describe(v), "string or map"));
  }
  for (std::size_t k = 0; k < variants.size(); ++k) {
    if (variants[k] == *name) {
      if (payload && payload->kind != Value::Kind::Null) {
        return fail(invalid_type(describe(*payload), "unit"));
      }
      index = k;
      return {};
    }
  }
  return fail(unknown_variant(*name, variants));
}

// Reads a whole text as one value of the caller's kind, then requires that only white
// space follows; the failure gets its line and column.
template <class T, class ReadRoot>
std::expected<T, Error> read_text_document(std::string_view text, ReadRoot&& read_root) {
  TextReader r(text);
  T out{};
  Status s = read_root(r, out);
  if (s) s = r.finish();
  if (!s) {
    Error e = std::move(s.error());
    r.fix(e);
    r.locate(e);
    return std::unexpected(std::move(e));
  }
  return out;
}

}  // namespace tellavor::platform::json
