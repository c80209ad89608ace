// Thread with a chosen stack size through POSIX threads (std::thread cannot set it).
#include "src/startup.hpp"

#include <pthread.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace tellavor::app {

namespace {

// Runs a function on a POSIX thread with a given stack size, and works out the cache folders.
// run_with_stack hands thread_main a ThreadArgs on its own stack, which stays valid because it
// joins the thread before returning. The join also makes the failed flag readable without a lock.
struct ThreadArgs {
  const std::function<void()>* body;
  bool failed = false;
};

void* thread_main(void* p) {
  auto* args = static_cast<ThreadArgs*>(p);
  try {
    (*args->body)();
  } catch (...) {
    // An exception leaving a thread's start function would end the whole process, so it is reduced
    // to a flag.
    args->failed = true;
  }
  return nullptr;
}

std::string stack_text(std::size_t bytes) {
  // 8388608 gives "8MiB", while 1 gives "1 bytes".
  if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + "MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

std::expected<void, StartupError> run_with_stack(std::size_t stack_bytes, const std::function<void()>& body) {
  pthread_attr_t attr;
  int rc = pthread_attr_init(&attr);
  if (rc == 0) rc = pthread_attr_setstacksize(&attr, stack_bytes);
  ThreadArgs args{&body};
  pthread_t thread{};
  // rc keeps the first error, and each later step is skipped once it is set.
  if (rc == 0) rc = pthread_create(&thread, &attr, thread_main, &args);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    return std::unexpected(StartupError{ThreadFailure::CannotStart, "unable to create thread with " +
                                                                        stack_text(stack_bytes) +
                                                                        " stack: " + std::strerror(rc)});
  }
  pthread_join(thread, nullptr);
  if (args.failed) return std::unexpected(StartupError{ThreadFailure::Failed, std::string(CONTEXT_FAILED)});
  return {};
}

std::filesystem::path user_cache_dir() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return xdg;
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset, and the password database is asked instead.
  if (!home || !*home) {
    const passwd* pw = ::getpwuid(::getuid());
    home = pw && pw->pw_dir ? pw->pw_dir : "/";
  }
  return std::filesystem::path(home) / ".cache";
}

std::filesystem::path update_download_dir(std::string_view identifier) {
  return user_cache_dir() / identifier / "updates";
}

}  // namespace tellavor::app
