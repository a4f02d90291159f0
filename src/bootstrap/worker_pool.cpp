#include "bootstrap/worker_pool.hpp"

#include <algorithm>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace bootstrap {

AppError preparation_aborted_error() { return AppError::message("Подготовка файлов прервалась."); }

Status run_on_workers(std::size_t job_count, std::size_t max_workers, const WorkerBody& body) {
  const std::size_t worker_count = std::min(job_count, std::max<std::size_t>(max_workers, 1));
  if (worker_count == 0) return {};

  std::atomic<std::size_t> next_job{0};
  // One slot per worker, written only by that worker before it ends.
  std::vector<std::optional<Status>> results(worker_count);
  std::vector<std::thread> workers;
  workers.reserve(worker_count);
  for (std::size_t i = 0; i < worker_count; ++i) {
    try {
      workers.emplace_back([&, i] {
        try {
          results[i] = body(i, next_job, job_count);
        } catch (...) {
          results[i] = std::unexpected(preparation_aborted_error());
        }
      });
    } catch (const std::system_error&) {
      break;  // the workers already running share the rest of the jobs
    }
  }
  for (auto& worker : workers) worker.join();
  if (workers.empty()) return std::unexpected(preparation_aborted_error());

  for (std::size_t i = 0; i < workers.size(); ++i) {
    if (!results[i].has_value()) return std::unexpected(preparation_aborted_error());
    if (!*results[i]) return *results[i];
  }
  return {};
}

}  // namespace bootstrap
