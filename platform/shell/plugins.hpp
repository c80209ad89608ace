// The shell's two plugins. The page calls them as "plugin:<name>|<operation>":
//   updater: check {timeout?} -> null or {rid, version, currentVersion, date, body, rawJson}
//            download {rid, onEvent, timeout?}: events on the channel named by `onEvent`:
//              {"event":"Started","data":{"contentLength":n}} (no contentLength when unknown),
//              {"event":"Progress","data":{"chunkLength":n}}, {"event":"Finished"}; answers null
//            install {rid} -> null; download_and_install {rid, onEvent, timeout?} -> null
//   resources: close {rid} -> null (releases a held update and its downloaded file)
//   process: exit {code?}, restart
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/shell/shell.hpp"

namespace tellavor::platform::shell {

struct UpdaterPluginOptions {
  std::string ca_file;                      // tests only: trust anchors for a loopback server
  std::filesystem::path download_dir;       // empty: the system's temporary folder
  std::filesystem::path install_target;     // empty: the running executable
};

std::unique_ptr<Plugin> make_updater_plugin(UpdaterPluginOptions options = {});
std::unique_ptr<Plugin> make_process_plugin();
// Belongs to the shell core: the builder always adds it.
std::unique_ptr<Plugin> make_resources_plugin();

}  // namespace tellavor::platform::shell
