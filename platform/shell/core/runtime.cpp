// Worker pool behind TaskRuntime. A task that throws ends only itself: the
// worker goes on, and whatever the task owned (its responder) answers on the way out.
#include "platform/shell/core/runtime.hpp"

#include <algorithm>

#include "platform/shell/core/timing.hpp"

namespace tellavor::platform::shell {

std::size_t TaskRuntime::default_workers() {
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8);
}

TaskRuntime::TaskRuntime(std::size_t workers) {
  workers = std::max<std::size_t>(workers, 1);
  workers_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) {
    workers_.emplace_back([this](std::stop_token stop) { work(stop); });
  }
  timing_mark("workers started");
}

TaskRuntime::~TaskRuntime() {
  wait_idle();
  for (auto& w : workers_) w.request_stop();
  wake_.notify_all();
  workers_.clear();
}

void TaskRuntime::spawn(Task task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void TaskRuntime::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

void TaskRuntime::work(std::stop_token stop) {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      if (!wake_.wait(lock, stop, [this] { return !queue_.empty(); })) return;
      task = std::move(queue_.front());
      queue_.pop_front();
      ++running_;
    }
    try {
      task();
    } catch (...) {
      // Nothing may escape a worker; the task's own objects are already unwound.
    }
    task = nullptr;
    {
      std::lock_guard lock(mutex_);
      --running_;
      if (queue_.empty() && running_ == 0) idle_.notify_all();
    }
  }
}

}  // namespace tellavor::platform::shell
