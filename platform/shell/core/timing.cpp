// The wall clock (not the monotonic one) so that the page's marks
// (performance.timeOrigin + performance.now()) line up with these.
#include "platform/shell/core/timing.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tellavor::platform::shell {

namespace {

std::FILE* timing_log() {
  static std::FILE* const log = [] {
    const char* path = std::getenv("TELLAVOR_TIMING_LOG");
    return path && *path ? std::fopen(path, "a") : nullptr;
  }();
  return log;
}

}  // namespace

bool timing_enabled() { return timing_log() != nullptr; }

void timing_mark(std::string_view event) {
  std::FILE* log = timing_log();
  if (!log) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const double ms = static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
  // One call per line: stdio locks the stream, so lines from threads do not mix.
  std::fprintf(log, "%.3f %.*s\n", ms, static_cast<int>(event.size()), event.data());
  std::fflush(log);
}

}  // namespace tellavor::platform::shell
