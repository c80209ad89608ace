// What a command sees of the running application: its managed state, the task
// runtime it starts its work on and the resource directory.
#pragma once

#include <memory>
#include <stop_token>

#include "platform/shell/core/resource_table.hpp"
#include "platform/shell/core/resources.hpp"
#include "platform/shell/core/runtime.hpp"
#include "platform/shell/core/state.hpp"

namespace tellavor::platform::shell {

class AppHandle {
 public:
  AppHandle(StateRegistry state, ResourceDirFn resource_dir,
            std::size_t workers = TaskRuntime::default_workers())
      : state_(std::move(state)), resource_dir_(std::move(resource_dir)), runtime_(workers) {}
  AppHandle(const AppHandle&) = delete;
  AppHandle& operator=(const AppHandle&) = delete;
  // Long tasks (downloads) watch the stop token and give up, so closing the
  // program does not wait for them.
  ~AppHandle() { stop_.request_stop(); }

  std::stop_token stop_token() const { return stop_.get_token(); }

  template <class T>
  T* state() const { return state_.get<T>(); }

  TaskRuntime& runtime() { return runtime_; }
  ResourceTable& resources() { return resources_; }

  std::expected<std::filesystem::path, std::string> resolve_resource(std::string_view name) const {
    return shell::resolve_resource(resource_dir_, name);
  }

 private:
  StateRegistry state_;
  ResourceDirFn resource_dir_;
  ResourceTable resources_;
  std::stop_source stop_;
  TaskRuntime runtime_;  // last: its workers stop before the state goes
};

}  // namespace tellavor::platform::shell
