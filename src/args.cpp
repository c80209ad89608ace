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
  json::TextReader r(args_json);
  bool found = false;
  // A key given twice: the last one counts, as for any JSON object.
  json::Status st = json::read_map(r, "a map of arguments", [&](const std::string& key) -> json::Status {
    if (key != arg) return r.skip_value();
    found = true;
    return read(r);
  });
  if (st) st = r.finish();
  if (!st) return std::unexpected(shell::invalid_args(arg, command, st.error().message));
  if (!found) return std::unexpected(shell::invalid_args(arg, command, shell::missing_arg_message(arg, command)));
  return {};
}

std::expected<std::string, std::string> read_string_argument(std::string_view args_json, std::string_view arg,
                                                             std::string_view command) {
  std::string out;
  auto st = read_argument(args_json, arg, command, [&](json::TextReader& r) { return json::read_text(r, out); });
  if (!st) return std::unexpected(st.error());
  return out;
}

}  // namespace tellavor::app
