// Argument reading for the commands. The reason is the reader's message
// without its position, as the shell reports it.
#include "src/args.hpp"

#include "platform/json/record.hpp"
#include "platform/shell/core/invocation.hpp"

namespace tellavor::app {

namespace json = platform::json;

std::expected<void, std::string> read_argument(std::string_view args_json, std::string_view arg,
                                               std::string_view command, const ArgumentReader& read) {
  namespace shell = platform::shell;
  auto args = json::parse_value(args_json);
  if (!args) return std::unexpected(shell::invalid_args(arg, command, args.error().message));
  if (args->kind != json::Value::Kind::Object) {
    return std::unexpected(shell::invalid_args(arg, command, json::invalid_type(json::describe(*args),
                                                                                 "a map of arguments").message));
  }
  // A key given twice: the last one counts, as for any JSON object.
  const json::Value* value = nullptr;
  for (const auto& [key, v] : args->members) {
    if (key == arg) value = &v;
  }
  if (!value) return std::unexpected(shell::invalid_args(arg, command, shell::missing_arg_message(arg, command)));
  json::ValueReader r(*value);
  if (auto st = read(r); !st) return std::unexpected(shell::invalid_args(arg, command, st.error().message));
  return {};
}

std::expected<std::string, std::string> read_string_argument(std::string_view args_json, std::string_view arg,
                                                             std::string_view command) {
  std::string out;
  auto st = read_argument(args_json, arg, command, [&](json::ValueReader& r) { return json::read_text(r, out); });
  if (!st) return std::unexpected(st.error());
  return out;
}

}  // namespace tellavor::app
