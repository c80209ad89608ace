// Updater and process plugins. This build's updater finds no update (a check
// answers null) and refuses to download; the process plugin really exits and restarts.
#include "platform/shell/plugins.hpp"

#include <charconv>

namespace tellavor::platform::shell {

namespace {

class UpdaterPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "updater"; }

  std::expected<void, std::string> setup(const Context& context) override {
    for (const auto& e : context.updater.endpoints) {
      if (!e.starts_with("https://")) return std::unexpected("endpoint is not HTTPS: " + e);
    }
    return {};
  }

  void call(PluginCall call) override {
    if (call.operation == "check") {
      call.responder.resolve("null");
    } else if (call.operation == "download" || call.operation == "install" ||
               call.operation == "download_and_install") {
      call.responder.reject(std::string(UPDATES_UNAVAILABLE));
    } else {
      call.responder.reject(command_not_found("plugin:updater|" + call.operation));
    }
  }
};

// Reads {"code": <integer>} loosely: the exit code is the only argument.
int exit_code_of(std::string_view args) {
  auto at = args.find("\"code\"");
  if (at == std::string_view::npos) return 0;
  at = args.find(':', at);
  if (at == std::string_view::npos) return 0;
  ++at;
  while (at < args.size() && args[at] == ' ') ++at;
  int code = 0;
  std::from_chars(args.data() + at, args.data() + args.size(), code);
  return code;
}

class ProcessPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "process"; }

  void call(PluginCall call) override {
    if (call.operation == "exit") {
      call.responder.resolve("null");
      call.control->exit(exit_code_of(call.args));
    } else if (call.operation == "restart") {
      call.responder.resolve("null");
      call.control->restart();
    } else {
      call.responder.reject(command_not_found("plugin:process|" + call.operation));
    }
  }
};

}  // namespace

std::unique_ptr<Plugin> make_updater_plugin() { return std::make_unique<UpdaterPlugin>(); }
std::unique_ptr<Plugin> make_process_plugin() { return std::make_unique<ProcessPlugin>(); }

}  // namespace tellavor::platform::shell
