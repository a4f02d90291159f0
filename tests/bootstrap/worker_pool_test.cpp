/*
 * Runs bodies on the worker pool that draw job numbers from one shared atomic counter, then checks
 * who ran, what was claimed and which error came back. ClaimLog does the claiming under its own
 * lock; its lists are read without the lock only once run_on_workers has returned.
 */
#include "bootstrap/worker_pool.hpp"

#include <atomic>
#include <latch>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace {

using bootstrap::run_on_workers;

// Claims every job it can and records which worker took which.
struct ClaimLog {
  std::mutex mutex;
  std::vector<std::size_t> jobs;
  std::set<std::size_t> workers;

  Status claim_all(std::size_t worker, std::atomic<std::size_t>& next, std::size_t count) {
    // fetch_add hands out each number once, even between threads. With count 5 the numbers 0 to 4
    // are recorded, and a worker leaves on its first number of 5 or more.
    for (std::size_t job; (job = next.fetch_add(1)) < count;) {
      std::lock_guard lock(mutex);
      jobs.push_back(job);
      workers.insert(worker);
    }
    return {};
  }
};

TEST(WorkerPool, EveryJobIsClaimedOnceByAtMostTheAllowedWorkers) {
  struct Case {
    std::size_t jobs;
    std::size_t max_workers;
  };
  for (const auto& c : {Case{0, 12}, Case{1, 12}, Case{5, 12}, Case{200, 12}, Case{7, 3}}) {
    ClaimLog log;
    std::atomic<std::size_t> bodies{0};
    auto result = run_on_workers(c.jobs, c.max_workers, [&](auto worker, auto& next, auto count) {
      bodies.fetch_add(1);
      return log.claim_all(worker, next, count);
    });
    ASSERT_TRUE(result) << c.jobs;
    // No jobs means no body runs; 5 jobs with 12 allowed start 5 bodies, 200 start 12, and 7 with
    // 3 allowed start 3.
    EXPECT_EQ(bodies.load(), std::min(c.jobs, c.max_workers)) << c.jobs;
    std::multiset<std::size_t> claimed(log.jobs.begin(), log.jobs.end());
    ASSERT_EQ(claimed.size(), c.jobs);
    for (std::size_t i = 0; i < c.jobs; ++i) EXPECT_EQ(claimed.count(i), 1u) << i;
    for (std::size_t worker : log.workers) EXPECT_LT(worker, c.max_workers);
  }
}

TEST(WorkerPool, FirstFailureInStartOrderWinsOverTheFirstInTime) {
  // Worker 0 waits here until worker 1 is about to fail, so the two bodies must overlap; run one
  // after the other, the test would hang.
  std::latch later_worker_failed(1);
  auto result = run_on_workers(2, 12, [&](std::size_t worker, auto&, auto) -> Status {
    if (worker == 1) {
      later_worker_failed.count_down();
      return fail("second");
    }
    later_worker_failed.wait();
    return fail("first");
  });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().whole(), "first");
}

TEST(WorkerPool, ThrowingWorkerAbortsThePhaseAfterTheOthersEnd) {
  ClaimLog log;
  auto result = run_on_workers(50, 4, [&](std::size_t worker, auto& next, auto count) -> Status {
    if (worker == 2) throw std::runtime_error("worker died");
    return log.claim_all(worker, next, count);
  });
  ASSERT_FALSE(result);
  // The caller gets this fixed text, not the exception's own message.
  EXPECT_EQ(result.error().whole(), "Подготовка файлов прервалась.");
  // The other workers went on until the list was exhausted.
  EXPECT_EQ(log.jobs.size(), 50u);
}

TEST(WorkerPool, AFailingWorkerDoesNotStopTheOthers) {
  ClaimLog log;
  auto result = run_on_workers(30, 3, [&](std::size_t worker, auto& next, auto count) -> Status {
    if (worker == 0) return fail("broken");
    return log.claim_all(worker, next, count);
  });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().whole(), "broken");
  EXPECT_EQ(log.jobs.size(), 30u);
}

}  // namespace
