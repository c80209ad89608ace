// Small helpers for checking the shape of a JSON answer in the fuzz targets.
#pragma once

#include <string_view>
#include <vector>

#include "platform/json/reader.hpp"

namespace tellavor::fuzz {

using platform::json::Value;

// Null stands for an absent key, and is() takes that null as a mismatch. With duplicate keys the
// earliest member is returned.
inline const Value* member(const Value& v, std::string_view key) {
  for (const auto& m : v.members) {
    if (m.key == key) return &m.value;
  }
  return nullptr;
}

// Order counts as well as names. The size test comes first, so the index below stays within
// members.
inline bool has_keys(const Value& v, std::initializer_list<std::string_view> keys) {
  if (v.kind != Value::Kind::Object || v.members.size() != keys.size()) return false;
  std::size_t i = 0;
  for (std::string_view k : keys) {
    if (v.members[i++].key != k) return false;
  }
  return true;
}

inline bool is(const Value* v, Value::Kind kind) { return v && v->kind == kind; }
inline bool text_or_null(const Value* v) { return is(v, Value::Kind::String) || is(v, Value::Kind::Null); }
// The fallback lies below every range the callers test, so a missing or non-number coordinate
// fails their check.
inline double number(const Value* v) { return is(v, Value::Kind::Number) ? v->number.as_double() : -1e300; }

}  // namespace tellavor::fuzz
