// Values of the built-in configuration. The update host and public key come
// from the build (TELLAVOR_UPDATE_HOST, TELLAVOR_UPDATE_PUBKEY), never from a file.
#include "src/context.hpp"

#include <string>

#include "src/icon.hpp"

#ifndef TELLAVOR_UPDATE_HOST
#define TELLAVOR_UPDATE_HOST "tellavor.com"
#endif
#ifndef TELLAVOR_UPDATE_PUBKEY
#define TELLAVOR_UPDATE_PUBKEY ""
#endif

namespace tellavor::app {

platform::shell::Context generated_context(std::span<const platform::shell::Asset> assets) {
  namespace shell = platform::shell;
  shell::Context c;
  c.identity = {std::string(APP_IDENTIFIER), std::string(PRODUCT_NAME), std::string(APP_VERSION),
                std::string(PACKAGE_NAME)};
  c.windows.push_back(shell::WindowConfig{"main", "Tellavor", "index.html", 1280, 860, 900, 640, APP_ICON_SVG});
  c.csp = {
      {"default-src", {"'self'"}},
      // The Linux shell answers the page through a script message handler, not
      // through a local origin, so only ipc: is listed here.
      {"connect-src", {"ipc:"}},
      {"img-src", {"'self'", "data:"}},
      {"font-src", {"'self'", "data:"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
  };
  c.assets = assets;
  // "resources:close" is the shell core's resources group (releasing a held
  // update), whose default set the page always has.
  c.permissions.allowed = {
      "resources:close", "updater:check", "updater:download", "updater:install", "updater:download_and_install",
      "process:exit",    "process:restart",
  };
  c.updater.endpoints = {std::string("https://") + TELLAVOR_UPDATE_HOST + std::string(UPDATE_MANIFEST_PATH)};
  c.updater.pubkey = TELLAVOR_UPDATE_PUBKEY;
  return c;
}

}  // namespace tellavor::app
