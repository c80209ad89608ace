// Length-carrying conversions through GBytes (jsc_value_to_string_as_bytes,
// jsc_value_new_string_from_bytes).
#include "platform/shell/js_text.hpp"

namespace tellavor::platform::shell {

// Moves strings between script values and C++ through GBytes, which carry a length, and escapes
// NULs in error texts that must travel as C strings. js_string_property leans on js_string to turn
// a null or non-string property into nothing, and js_new_string hands its caller a reference to
// release.
std::optional<std::string> js_string(JSCValue* value) {
  if (!value || !jsc_value_is_string(value)) return std::nullopt;
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  if (!bytes) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // g_bytes_get_data gives a null pointer for zero bytes, which std::string must not receive.
  std::string out(data ? data : "", data ? size : 0);
  g_bytes_unref(bytes);
  return out;
}

std::optional<std::string> js_string_property(JSCValue* object, const char* name) {
  JSCValue* v = jsc_value_object_get_property(object, name);
  auto out = js_string(v);
  if (v) g_object_unref(v);
  return out;
}

JSCValue* js_new_string(JSCContext* context, std::string_view text) {
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  JSCValue* v = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  return v;
}

std::string page_error_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\0') {
      out += "\\u0000";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace tellavor::platform::shell
