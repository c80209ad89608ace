// Start-up: the context thread really has its 8 MiB stack, a failing body is
// reported with the fixed text, and the built-in configuration holds its values.
#include <gtest/gtest.h>
#include <pthread.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "src/context.hpp"
#include "src/startup.hpp"

namespace app = tellavor::app;
namespace shell = tellavor::platform::shell;

// Checks the thread helper from inside the thread it starts, the generated context field by field,
// and the cache paths under changed environment variables. The thread tests cover a normal run, a
// body that throws and a stack size the system refuses. The last test changes the environment of
// the whole process and puts it back at its end.
TEST(RunWithStack, RunsOnAThreadWithTheGivenStack) {
  std::size_t stack = 0;
  bool other_thread = false;
  const pthread_t main_thread = pthread_self();
  // The lambda writes to locals by reference, which works because run_with_stack returns only
  // after the thread has ended.
  auto r = app::run_with_stack(app::STARTUP_STACK_BYTES, [&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    other_thread = !pthread_equal(pthread_self(), main_thread);
    // Deep enough to overflow a 1 MiB stack.
    volatile char big[4 * 1024 * 1024];
    // Writing both ends of a volatile array keeps the compiler from dropping it, so the stack is
    // really used.
    big[0] = 1;
    big[sizeof big - 1] = 2;
  });
  ASSERT_TRUE(r);
  EXPECT_TRUE(other_thread);
  // At least, not equal: a stack larger than the one asked for also passes.
  EXPECT_GE(stack, app::STARTUP_STACK_BYTES);
}

TEST(RunWithStack, ReportsFailures) {
  auto failed = app::run_with_stack(app::STARTUP_STACK_BYTES, [] { throw std::runtime_error("x"); });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, app::ThreadFailure::Failed);
  EXPECT_EQ(failed.error().message, "the generated application context failed during creation");

  // A stack below the system minimum cannot be set: the thread never starts.
  auto refused = app::run_with_stack(1, [] {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, app::ThreadFailure::CannotStart);
  // Only the start is compared, since the rest is the system's own error text. One byte is not a
  // whole number of MiB, hence the "bytes" form.
  EXPECT_TRUE(refused.error().message.starts_with("unable to create thread with 1 bytes stack: "))
      << refused.error().message;
  EXPECT_EQ(app::STARTUP_EXIT_CODE, 101);
}

TEST(GeneratedContext, HoldsTheBuiltInConfiguration) {
  const shell::Asset assets[] = {{"index.html", "x", 1}};
  shell::Context c = app::generated_context(assets);
  EXPECT_EQ(c.identity.identifier, "com.tellavor.desktop");
  EXPECT_EQ(c.identity.product_name, "Tellavor");
  EXPECT_EQ(c.identity.version, "0.4.1");
  EXPECT_EQ(c.identity.package_name, "tellavor-desktop");
  ASSERT_EQ(c.windows.size(), 1u);
  const auto& w = c.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, "Tellavor");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(std::tuple(w.width, w.height, w.min_width, w.min_height), std::tuple(1280, 860, 900, 640));
  EXPECT_TRUE(w.icon.starts_with("<svg"));
  EXPECT_EQ(shell::csp_text(c.csp),
            "default-src 'self'; connect-src ipc:; img-src 'self' data:; "
            "font-src 'self' data:; style-src 'self' 'unsafe-inline'");
  EXPECT_EQ(c.assets.size(), 1u);
  // These operations are checked one by one, so a missing permission is named in the failure
  // output.
  for (std::string_view op : {"check", "download", "install", "download_and_install"}) {
    EXPECT_TRUE(c.permissions.allows("updater", op)) << op;
  }
  EXPECT_TRUE(c.permissions.allows("resources", "close"));
  EXPECT_TRUE(c.permissions.allows("process", "exit"));
  EXPECT_TRUE(c.permissions.allows("process", "restart"));
  ASSERT_EQ(c.updater.endpoints.size(), 1u);
  EXPECT_TRUE(c.updater.endpoints[0].starts_with("https://"));
  EXPECT_TRUE(c.updater.endpoints[0].ends_with("/sites/default/files/downloads/desktop/latest.json"));
}

namespace fs = std::filesystem;

TEST(UpdateDownloads, TheFolderIsUnderTheUsersCache) {
  const char* saved_xdg = std::getenv("XDG_CACHE_HOME");
  const char* saved_home = std::getenv("HOME");
  // Copied into strings because the setenv calls below may invalidate the pointers getenv
  // returned.
  const std::string xdg = saved_xdg ? saved_xdg : "", home = saved_home ? saved_home : "";
  ::setenv("XDG_CACHE_HOME", "/x/cache", 1);
  ::setenv("HOME", "/h/user", 1);
  EXPECT_EQ(app::update_download_dir(app::APP_IDENTIFIER), fs::path("/x/cache/com.tellavor.desktop/updates"));
  ::setenv("XDG_CACHE_HOME", "", 1);
  // An empty XDG_CACHE_HOME must act like an unset one, so the path now comes from HOME.
  EXPECT_EQ(app::update_download_dir(app::APP_IDENTIFIER), fs::path("/h/user/.cache/com.tellavor.desktop/updates"));
  ::unsetenv("XDG_CACHE_HOME");
  EXPECT_EQ(app::user_cache_dir(), fs::path("/h/user/.cache"));
  // The variable is already unset here, so it needs setting only if it had a value before. HOME is
  // still set to the test path and must be either restored or removed.
  if (saved_xdg) ::setenv("XDG_CACHE_HOME", xdg.c_str(), 1);
  ::setenv("HOME", home.c_str(), 1);
  if (!saved_home) ::unsetenv("HOME");
}
