// Timing lines for the start-up and command path, read by ui/e2e/timing.mjs.
// Written only when TELLAVOR_TIMING_LOG names a file, one line per mark:
// "<milliseconds since 1970, to the microsecond> <event>".
#pragma once

#include <string_view>

namespace tellavor::platform::shell {

// False unless TELLAVOR_TIMING_LOG was set when the first mark was asked for.
bool timing_enabled();
void timing_mark(std::string_view event);

}  // namespace tellavor::platform::shell
