// Engine's load-once logic. The whole file is read and verified while the lock
// is held, so concurrent first requests wait for one load and then share it.
#include "src/engine.hpp"

#include <exception>

#include "astronomy/natal/natal.hpp"

namespace tellavor::app {

namespace {

// Marks the engine poisoned when the holder leaves by an exception.
class PoisonGuard {
 public:
  explicit PoisonGuard(bool& flag) : flag_(flag), exceptions_(std::uncaught_exceptions()) {}
  ~PoisonGuard() {
    if (std::uncaught_exceptions() > exceptions_) flag_ = true;
  }
  PoisonGuard(const PoisonGuard&) = delete;
  PoisonGuard& operator=(const PoisonGuard&) = delete;

 private:
  bool& flag_;
  int exceptions_;
};

}  // namespace

Engine::Engine() : Engine(Loader([](const std::string& path) { return astronomy::load_compact(path); })) {}

Engine::Engine(Loader loader) : loader_(std::move(loader)) {}

std::expected<Engine::Ephemeris, std::string> Engine::ephemeris(const ResolveResource& resolve) {
  std::lock_guard lock(mutex_);
  if (poisoned_) return std::unexpected(std::string(RESTART_MESSAGE));
  if (handle_) return handle_;
  PoisonGuard guard(poisoned_);
  auto path = resolve(EPHEMERIS_FILE_NAME);
  if (!path) return std::unexpected(path.error());
  std::string path_text = path->string();
  auto loaded = loader_(path_text);
  if (!loaded) {
    astronomy::EphemerisError error = astronomy::EphemerisError::open(path_text, loaded.error());
    return std::unexpected(std::string(OPEN_FAILED_PREFIX) + astronomy::fmt_ephemeris_error(error));
  }
  handle_ = std::make_shared<const astronomy::CompactEphemeris>(std::move(*loaded));
  ++loads_;
  return handle_;
}

bool Engine::loaded() const {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(handle_);
}

bool Engine::poisoned() const {
  std::lock_guard lock(mutex_);
  return poisoned_;
}

std::size_t Engine::loads() const {
  std::lock_guard lock(mutex_);
  return loads_;
}

}  // namespace tellavor::app
