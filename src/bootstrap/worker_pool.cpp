#include "bootstrap/worker_pool.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/worker_threads.hpp"

namespace bootstrap {

Status run_on_workers(std::size_t job_count, std::size_t max_workers, const WorkerBody& body) {
  const std::size_t worker_count = std::min(job_count, std::max<std::size_t>(max_workers, 1));
  if (worker_count == 0) return {};

  std::atomic<std::size_t> next_job{0};
  // One slot per worker, written only by that worker before it ends.
  std::vector<std::optional<Status>> results(worker_count);
  // A refused thread is missing: the workers already running share its jobs.
  platform::WorkerThreads workers(worker_count, [&](std::size_t i) {
    try {
      results[i] = body(i, next_job, job_count);
    } catch (...) {
      results[i] = std::unexpected(preparation_aborted_error());
    }
  });
  workers.join();
  if (workers.started() == 0) return std::unexpected(preparation_aborted_error());

  for (std::size_t i = 0; i < workers.started(); ++i) {
    if (!results[i].has_value()) return std::unexpected(preparation_aborted_error());
    if (!*results[i]) return *results[i];
  }
  return {};
}

}  // namespace bootstrap
