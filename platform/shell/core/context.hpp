// The application context the shell is built from: identity, windows, the page's
// content security policy, the built-in assets, permissions and plugin settings.
// Plain data; the application assembles it once at start-up.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tellavor::platform::shell {

struct Identity {
  std::string identifier;    // reverse-DNS, also names the data directory
  std::string product_name;
  std::string version;
  std::string package_name;
};

struct WindowConfig {
  std::string label;
  std::string title;
  std::string url;  // a built-in asset path, e.g. "index.html"
  int width = 800;
  int height = 600;
  int min_width = 0;
  int min_height = 0;
  std::string_view icon;  // image file bytes (SVG or PNG) for the window manager; may be empty
};

struct CspDirective {
  std::string name;
  std::vector<std::string> sources;
};

// Directives joined by "; ", sources of one directive by single blanks.
std::string csp_text(std::span<const CspDirective> directives);

// One built-in file: brotli-compressed bytes and the size they expand to.
struct Asset {
  std::string_view path;  // without a leading slash: "index.html", "assets/app.js"
  std::string_view brotli;
  std::size_t size = 0;
};

// MIME type by file extension; "application/octet-stream" when unknown.
std::string_view mime_type(std::string_view path);

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;  // minisign public key file, Base64
};

// Plugin operations the page may call, as "plugin:operation"
// (for example "updater:check", "process:restart").
struct Permissions {
  std::vector<std::string> allowed;
  bool allows(std::string_view plugin, std::string_view operation) const;
};

struct Context {
  Identity identity;
  std::vector<WindowConfig> windows;
  std::vector<CspDirective> csp;
  std::span<const Asset> assets;
  Permissions permissions;
  UpdaterSettings updater;
};

}  // namespace tellavor::platform::shell
