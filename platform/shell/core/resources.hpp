// The resource directory: the directory that holds the running executable,
// against which bundled files (the ephemeris) are resolved.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tellavor::platform::shell {

using ResourceDirFn = std::function<std::expected<std::filesystem::path, std::string>()>;

std::expected<std::filesystem::path, std::string> executable_path();
std::expected<std::filesystem::path, std::string> executable_dir();

// `name` must be a plain relative file name inside the directory.
std::expected<std::filesystem::path, std::string> resolve_resource(const ResourceDirFn& dir,
                                                                    std::string_view name);

}  // namespace tellavor::platform::shell
