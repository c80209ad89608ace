// The shell's table of live objects that the page holds by number (an update
// found by the updater, for example). Closing a number drops the object; its
// destructor releases whatever it holds. Safe to use from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace tellavor::platform::shell {

class Resource {
 public:
  virtual ~Resource() = default;
};

class ResourceTable {
 public:
  std::int64_t add(std::shared_ptr<Resource> r) {
    std::lock_guard lock(mutex_);
    std::int64_t rid = next_++;
    items_.emplace(rid, std::move(r));
    return rid;
  }

  // The object under `rid` when it is a T; nullptr otherwise.
  template <class T>
  std::shared_ptr<T> get(std::int64_t rid) const {
    std::lock_guard lock(mutex_);
    auto it = items_.find(rid);
    return it == items_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }

  // False when nothing was held under `rid`.
  bool close(std::int64_t rid) {
    std::shared_ptr<Resource> gone;  // destroyed outside the lock
    std::lock_guard lock(mutex_);
    auto it = items_.find(rid);
    if (it == items_.end()) return false;
    gone = std::move(it->second);
    items_.erase(it);
    return true;
  }

 private:
  mutable std::mutex mutex_;
  std::int64_t next_ = 1;
  std::map<std::int64_t, std::shared_ptr<Resource>> items_;
};

}  // namespace tellavor::platform::shell
