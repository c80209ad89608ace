// The shell's task runtime: a fixed pool of worker threads that runs the page's
// commands off the window's main thread. Tasks run in the order they arrive;
// destruction runs what is queued, then joins the workers.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tellavor::platform::shell {

class TaskRuntime {
 public:
  using Task = std::move_only_function<void()>;

  explicit TaskRuntime(std::size_t workers = default_workers());
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;
  ~TaskRuntime();

  void spawn(Task task);

  // Blocks until every task spawned so far has finished (tests, shutdown).
  void wait_idle();

  static std::size_t default_workers();

 private:
  void work(std::stop_token stop);

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::condition_variable idle_;
  std::deque<Task> queue_;
  std::size_t running_ = 0;
  std::vector<std::jthread> workers_;  // last: joined before the queue goes
};

}  // namespace tellavor::platform::shell
