// The program: builds the shell with its plugins, the empty Engine and the
// command dispatcher, makes the application context on an 8 MiB start-up
// thread, and hands the main thread to the window's event loop.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/shell/page_assets.hpp"
#include "platform/shell/plugins.hpp"
#include "platform/shell/shell.hpp"
#include "src/context.hpp"
#include "src/engine.hpp"
#include "src/invoke_handler.hpp"
#include "src/startup.hpp"

namespace tellavor::app {

namespace shell = platform::shell;

namespace {

shell::Context generated_context_thread() { return generated_context(shell::page_assets()); }

[[noreturn]] void fail_startup(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::exit(STARTUP_EXIT_CODE);
}

}  // namespace

// `--automation` lets WebKitWebDriver drive the window (end-to-end tests);
// without it automation stays off.
[[noreturn]] void run(std::vector<std::string> args) {
  bool automation = std::find(args.begin() + (args.empty() ? 0 : 1), args.end(), "--automation") != args.end();

  // Downloads live in a folder of our own, which the updater clears of what
  // earlier runs left there.
  shell::UpdaterPluginOptions updater;
  updater.download_dir = update_download_dir(APP_IDENTIFIER);

  shell::Builder builder;
  builder.plugin(shell::make_updater_plugin(std::move(updater)))
      .plugin(shell::make_process_plugin())
      .manage(std::make_shared<Engine>())
      .invoke_handler(invoke_handler)
      .automation(automation)
      .arguments(args);

  std::optional<shell::Context> context;
  auto started = run_with_stack(STARTUP_STACK_BYTES, [&] { context = generated_context_thread(); });
  if (!started) fail_startup(started.error().message);
  if (!context) fail_startup(std::string(CONTEXT_FAILED));

  auto app = builder.build(std::move(*context));
  if (!app) fail_startup(std::string(SHELL_FAILED) + ": " + app.error());
  (*app)->run();
}

}  // namespace tellavor::app

int main(int argc, char** argv) { tellavor::app::run(std::vector<std::string>(argv, argv + argc)); }
