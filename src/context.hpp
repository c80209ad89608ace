// The application's built-in configuration: identity, the one window, the
// page's content security policy, permissions and updater settings, assembled
// into the context the shell is built from.
#pragma once

#include <span>
#include <string_view>

#include "platform/shell/core/context.hpp"

namespace tellavor::app {

inline constexpr std::string_view APP_IDENTIFIER = "com.tellavor.desktop";
inline constexpr std::string_view PRODUCT_NAME = "Tellavor";
inline constexpr std::string_view APP_VERSION = "0.4.1";
inline constexpr std::string_view PACKAGE_NAME = "tellavor-desktop";
inline constexpr std::string_view UPDATE_MANIFEST_PATH = "/sites/default/files/downloads/desktop/latest.json";

// Builds the context with `assets` as the built-in page.
platform::shell::Context generated_context(std::span<const platform::shell::Asset> assets);

}  // namespace tellavor::app
