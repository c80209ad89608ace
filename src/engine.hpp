// Engine: the application's one shared state, the loaded compact ephemeris.
// Empty until the first chart request loads it under the lock; a failed load
// leaves it empty for the next request, a load that ends abnormally poisons it.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "astronomy/ephemeris_file/compact.hpp"

namespace tellavor::app {

inline constexpr std::string_view EPHEMERIS_FILE_NAME = "de441-1800-2200.ephem";
inline constexpr std::string_view RESTART_MESSAGE = "Перезапустите программу.";
inline constexpr std::string_view OPEN_FAILED_PREFIX = "Не удалось открыть файл эфемерид: ";

// Resolves a file name against the shell's resource directory.
using ResolveResource = std::function<std::expected<std::filesystem::path, std::string>(std::string_view)>;

class Engine {
 public:
  using Ephemeris = std::shared_ptr<const astronomy::CompactEphemeris>;
  using Loader = std::function<std::expected<astronomy::CompactEphemeris, astronomy::JplError>(const std::string&)>;

  Engine();  // loads with load_compact
  explicit Engine(Loader loader);

  // The loaded ephemeris, loading it first when there is none. Errors are the
  // command's answer texts (the restart text, the resolver's own text, or the
  // "could not open" text with the error's display).
  std::expected<Ephemeris, std::string> ephemeris(const ResolveResource& resolve);

  bool loaded() const;
  bool poisoned() const;
  std::size_t loads() const;  // successful loads so far (at most one)

 private:
  mutable std::mutex mutex_;
  bool poisoned_ = false;
  Ephemeris handle_;
  std::size_t loads_ = 0;
  Loader loader_;
};

}  // namespace tellavor::app
