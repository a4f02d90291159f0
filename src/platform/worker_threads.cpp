/*
 * Runs one shared body on up to the requested number of threads; body_ is set before the first
 * thread starts, and joining in the destructor keeps it alive.
 */
#include "platform/worker_threads.hpp"

#include <system_error>

namespace platform {

WorkerThreads::WorkerThreads(std::size_t count, Body body) : body_(std::move(body)) {
  threads_.reserve(count);
  for (std::size_t worker = 0; worker < count; ++worker) {
    try {
      threads_.emplace_back([this, worker] { body_(worker); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

WorkerThreads::~WorkerThreads() { join(); }

void WorkerThreads::join() {
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

}  // namespace platform
