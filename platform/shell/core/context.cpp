// Helpers of the application context: the policy text, MIME types, permissions.
#include "platform/shell/core/context.hpp"

#include <array>

namespace tellavor::platform::shell {

// Turns context data into answers without keeping state: csp_text joins directives into one header
// value, mime_type classifies a path by its extension, and Permissions::allows looks for an exact
// "plugin:operation" entry. The views mime_type returns point at string literals, so they stay
// valid after the path is gone.
std::string csp_text(std::span<const CspDirective> directives) {
  std::string out;
  for (const auto& d : directives) {
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const auto& s : d.sources) {
      out += ' ';
      out += s;
    }
  }
  return out;
}

std::string_view mime_type(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> types{{
      {".html", "text/html"},
      {".htm", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".ico", "image/x-icon"},
      {".webp", "image/webp"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain"},
      {".wasm", "application/wasm"},
  }};
  auto slash = path.rfind('/');
  auto dot = path.rfind('.');
  // A dot before the last slash belongs to a directory: in "a.b/noext" the dot is at 1 and the
  // slash at 3, so there is no extension.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    std::string ext;
    // Lowers ASCII letters only, independent of the locale; ".WOFF2" becomes ".woff2".
    for (char c : path.substr(dot)) ext += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    for (const auto& [e, t] : types) {
      if (e == ext) return t;
    }
  }
  return "application/octet-stream";
}

bool Permissions::allows(std::string_view plugin, std::string_view operation) const {
  for (const auto& a : allowed) {
    // The length test comes first and keeps the index of the colon in range. For "updater:check",
    // 7 + 1 + 5 = 13 fits.
    if (a.size() == plugin.size() + 1 + operation.size() && a.starts_with(plugin) &&
        a[plugin.size()] == ':' && std::string_view(a).substr(plugin.size() + 1) == operation) {
      return true;
    }
  }
  return false;
}

}  // namespace tellavor::platform::shell
