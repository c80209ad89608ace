// Typed managed state: one shared object per type, registered at start-up and
// looked up by the commands. Lookup after start-up is read-only.
#pragma once

#include <map>
#include <memory>
#include <typeindex>

namespace tellavor::platform::shell {

class StateRegistry {
 public:
  // False (and nothing changes) when a value of this type is already managed.
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    return values_.emplace(std::type_index(typeid(T)), std::shared_ptr<void>(std::move(value))).second;
  }

  template <class T>
  T* get() const {
    auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  std::map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace tellavor::platform::shell
