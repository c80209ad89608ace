// Resource-path resolution on Linux through /proc/self/exe.
#include "platform/shell/core/resources.hpp"

#include <system_error>

namespace tellavor::platform::shell {

// Locates the running executable through its /proc link and joins resource names onto a directory
// that the caller's function supplies. Failures come back as error texts.
std::expected<std::filesystem::path, std::string> executable_path() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::unexpected("unable to find the executable path: " + ec.message());
  return exe;
}

std::expected<std::filesystem::path, std::string> executable_dir() {
  auto exe = executable_path();
  if (!exe) return std::unexpected(exe.error());
  return exe->parent_path();
}

std::expected<std::filesystem::path, std::string> resolve_resource(const ResourceDirFn& dir,
                                                                    std::string_view name) {
  std::filesystem::path rel(name);
  // Joining an absolute path would discard the base directory altogether.
  bool plain = !rel.empty() && rel.is_relative();
  for (const auto& part : rel) {
    // Refuses dot components anywhere, so "a/../b" fails although it would stay inside.
    if (part == ".." || part == ".") plain = false;
  }
  if (!plain) return std::unexpected("invalid resource path `" + std::string(name) + "`");
  // Calling an empty std::function would throw.
  if (!dir) return std::unexpected(std::string("no resource directory is known"));
  auto base = dir();
  if (!base) return std::unexpected(base.error());
  return *base / rel;
}

}  // namespace tellavor::platform::shell
