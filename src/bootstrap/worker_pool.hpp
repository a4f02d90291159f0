#pragma once
// The workers of one phase of the game-file preparation: a few short-lived
// threads (platform::WorkerThreads) that share one atomic job index and end
// before the phase returns.

#include <atomic>
#include <cstddef>
#include <functional>

#include "bootstrap/preparation_texts.hpp"
#include "platform/app_error.hpp"

namespace bootstrap {

inline constexpr std::size_t kMaxPrepareWorkers = 12;

// The body each worker runs, given its place in the start order. It claims job
// indices from `next_job` with fetch_add until it reaches `job_count`, and
// returns at its first failure.
using WorkerBody = std::function<Status(std::size_t worker, std::atomic<std::size_t>& next_job,
                                        std::size_t job_count)>;

// Runs min(job_count, max_workers) workers (none for no jobs) and waits for
// all of them. The result is the first failure in the order the workers were
// started, whichever failed first in time; a worker that ended by an exception
// counts as preparation_aborted_error(). When the system refuses a thread the
// started workers still share all the jobs; with none started the phase fails
// as aborted.
Status run_on_workers(std::size_t job_count, std::size_t max_workers, const WorkerBody& body);

}  // namespace bootstrap
