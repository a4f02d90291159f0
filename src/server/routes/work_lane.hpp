#pragma once
// Work served by a fixed set of threads of its own, taken in the order it was
// posted; with one thread, strictly one piece at a time.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/worker_threads.hpp"

namespace server {

class WorkLane {
 public:
  using Work = std::move_only_function<void()>;

  // Starts up to `threads` threads; those the system refuses are missing.
  explicit WorkLane(std::size_t threads);
  // Drops the work still waiting and waits for the work that runs.
  ~WorkLane();
  WorkLane(const WorkLane&) = delete;
  WorkLane& operator=(const WorkLane&) = delete;

  // False when the system refused every thread: work posted then never runs.
  bool running() const { return threads_.started() > 0; }
  void post(Work work);

 private:
  void serve();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Work> waiting_;
  bool stopping_ = false;
  platform::WorkerThreads threads_;  // last: started once the rest is ready
};

}  // namespace server
