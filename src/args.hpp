// Reading one named argument out of a command's argument object (JSON text),
// with the shell's texts for an argument that is missing or malformed.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "platform/json/reader.hpp"

namespace tellavor::app {

// Arguments arrive as one JSON object; like any buffered value, a failure read
// from it carries no position.
using ArgumentReader = std::function<platform::json::Status(platform::json::ValueReader&)>;

// Finds `arg` in the object and lets `read` take its value; other keys are
// skipped. Errors: "invalid args `{arg}` for command `{command}`: {reason}".
std::expected<void, std::string> read_argument(std::string_view args_json, std::string_view arg,
                                               std::string_view command, const ArgumentReader& read);

// The `arg` argument as a JSON string.
std::expected<std::string, std::string> read_string_argument(std::string_view args_json, std::string_view arg,
                                                             std::string_view command);

}  // namespace tellavor::app
