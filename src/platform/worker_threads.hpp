#pragma once
// A group of threads started together on one body and joined together: the
// one pool type behind the launcher's short-lived workers and its request
// lanes. The system may refuse some threads; those are missing, and the ones
// started carry the work between them.

#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace platform {

class WorkerThreads {
 public:
  // What each thread runs, given its place in the start order. It must not
  // throw: each user decides what a dying worker means.
  using Body = std::function<void(std::size_t worker)>;

  // Starts up to `count` threads, stopping at the first one refused.
  WorkerThreads(std::size_t count, Body body);
  // Joins every thread still running.
  ~WorkerThreads();
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  std::size_t started() const { return threads_.size(); }
  // Waits for every thread to end; later calls return at once.
  void join();

 private:
  Body body_;
  std::vector<std::thread> threads_;
};

}  // namespace platform
