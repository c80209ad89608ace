// Texts between the page's script and C++. A script string may hold NUL
// characters, so strings are taken with their length (a C string would end at
// the first NUL and, say, turn "natal_chart\0zzz" into a real command name).
#pragma once

#include <jsc/jsc.h>

#include <optional>
#include <string>
#include <string_view>

namespace tellavor::platform::shell {

// The UTF-8 bytes of a string value, NULs included; nothing for other values.
std::optional<std::string> js_string(JSCValue* value);
// The string property `name` of `object`; nothing when absent or not a string.
std::optional<std::string> js_string_property(JSCValue* object, const char* name);
// A string value holding exactly `text`, NULs included.
JSCValue* js_new_string(JSCContext* context, std::string_view text);
// An error text for the page's rejection, which the web view takes as a C
// string: each NUL is written as the escape \u0000 so the text stays whole.
std::string page_error_text(std::string_view text);

}  // namespace tellavor::platform::shell
