// The shell's two plugins. The page calls them as "plugin:<name>|<operation>":
//   updater: check, download, install, download_and_install
//   process: exit ({"code": n}), restart
#pragma once

#include <memory>

#include "platform/shell/shell.hpp"

namespace tellavor::platform::shell {

std::unique_ptr<Plugin> make_updater_plugin();
std::unique_ptr<Plugin> make_process_plugin();

// Answer of the updater's operations while this build carries no updater.
inline constexpr std::string_view UPDATES_UNAVAILABLE = "updates are not available in this build";

}  // namespace tellavor::platform::shell
