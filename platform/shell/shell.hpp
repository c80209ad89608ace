// The desktop shell on GTK 3 and WebKitGTK 4.1: one window per configured
// label with a web view showing the built-in page, page-to-backend calls with
// replies, plugins, typed managed state and the task runtime behind the commands.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/core/app_handle.hpp"
#include "platform/shell/core/context.hpp"
#include "platform/shell/core/invocation.hpp"

namespace tellavor::platform::shell {

// What a plugin may ask of the running shell; callable from any thread.
class ShellControl {
 public:
  virtual ~ShellControl() = default;
  // Sends `payload_json` to the page as a "tellavor:event" DOM event whose
  // detail is {channel, payload}.
  virtual void emit(std::string channel, std::string payload_json) = 0;
  // Ends the event loop; the process exits with `code`.
  virtual void exit(int code) = 0;
  // Ends the event loop and starts the same executable again with the same arguments.
  virtual void restart() = 0;
};

// One call of a plugin operation: the page invokes "plugin:<name>|<operation>".
struct PluginCall {
  std::string operation;
  std::string args;  // JSON object text
  Responder responder;
  AppHandle* app = nullptr;
  ShellControl* control = nullptr;
};

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;
  // Reads the plugin's settings from the context when the application is built.
  virtual std::expected<void, std::string> setup(const Context&) { return {}; }
  // Takes the call; answers through its responder, now or later from any thread.
  virtual void call(PluginCall call) = 0;
};

class App;

class Builder {
 public:
  Builder() = default;

  Builder& plugin(std::unique_ptr<Plugin> p);
  template <class T>
  Builder& manage(std::shared_ptr<T> value) {
    state_.manage(std::move(value));
    return *this;
  }
  Builder& invoke_handler(InvokeHandler handler);
  // Lets WebKitWebDriver drive the window; must be decided before any view exists.
  Builder& automation(bool on);
  // The command line, kept for a restart.
  Builder& arguments(std::vector<std::string> argv);

  // Opens the display and makes the windows; fails with the shell's description.
  std::expected<std::unique_ptr<App>, std::string> build(Context context);

 private:
  StateRegistry state_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  InvokeHandler handler_;
  bool automation_ = false;
  std::vector<std::string> argv_;
};

class App {
 public:
  struct Impl;
  explicit App(std::unique_ptr<Impl> impl);
  ~App();
  // Runs the event loop until the last window closes, then ends the process.
  [[noreturn]] void run();

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tellavor::platform::shell
