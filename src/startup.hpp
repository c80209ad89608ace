// Start-up helpers of the program: running one function on a thread with a
// chosen stack size and waiting for it (the application context is built on
// an 8 MiB stack), and the texts of the fatal start-up failures (exit code 101).
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tellavor::app {

inline constexpr std::size_t STARTUP_STACK_BYTES = 8 * 1024 * 1024;
inline constexpr int STARTUP_EXIT_CODE = 101;
inline constexpr std::string_view SHELL_FAILED = "не удалось запустить Tellavor";
inline constexpr std::string_view CONTEXT_FAILED = "the generated application context failed during creation";

enum class ThreadFailure { CannotStart, Failed };

struct StartupError {
  ThreadFailure kind;
  std::string message;  // the line written to standard error
};

// Runs `body` on a new thread with a `stack_bytes` stack and waits for it.
// CannotStart: "unable to create thread with 8MiB stack: <system error>";
// Failed: the body ended by an exception.
std::expected<void, StartupError> run_with_stack(std::size_t stack_bytes, const std::function<void()>& body);

// The user's cache folder as the web view finds it: $XDG_CACHE_HOME when set
// and not empty, else ~/.cache.
std::filesystem::path user_cache_dir();
// The updater's own download folder: <cache>/<identifier>/updates (made 0700
// by the updater when it first downloads).
std::filesystem::path update_download_dir(std::string_view identifier);

}  // namespace tellavor::app
