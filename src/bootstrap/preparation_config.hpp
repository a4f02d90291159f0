#pragma once
// The settings of one game-file preparation that tests change: the system's
// facts, the worker count, the progress interval and the clock.
// The defaults are the shipped values.

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "bootstrap/worker_pool.hpp"
#include "platform/platform.hpp"
#include "platform/system.hpp"

namespace bootstrap {

struct PreparationConfig {
  platform::Platform platform = platform::host();
  std::size_t max_workers = kMaxPrepareWorkers;
  // Download progress is reported at most this often over all workers.
  std::chrono::nanoseconds progress_interval = std::chrono::milliseconds(400);
  const platform::Clock* clock = &platform::system_clock();
};

}  // namespace bootstrap
