/*
 * Checks that WorkerThreads runs its body once per index and that joining waits for all of them.
 */
#include "platform/worker_threads.hpp"

#include <atomic>
#include <mutex>
#include <set>

#include <gtest/gtest.h>

namespace {

TEST(WorkerThreads, EachThreadRunsTheBodyOnceWithItsPlace) {
  for (const std::size_t count : {0u, 1u, 5u}) {
    std::mutex mutex;
    // A multiset keeps duplicates, so an index handed out twice is noticed. It and the mutex are
    // declared before the threads and so outlive them.
    std::multiset<std::size_t> places;
    {
      platform::WorkerThreads threads(count, [&](std::size_t worker) {
        const std::lock_guard lock(mutex);
        places.insert(worker);
      });
      EXPECT_EQ(threads.started(), count);
    }  // the destructor joins
    ASSERT_EQ(places.size(), count);
    for (std::size_t worker = 0; worker < count; ++worker) {
      EXPECT_EQ(places.count(worker), 1u) << worker;
    }
  }
}

TEST(WorkerThreads, JoinWaitsForEveryThreadAndMayBeCalledAgain) {
  std::atomic<std::size_t> finished{0};
  platform::WorkerThreads threads(4, [&](std::size_t) { finished.fetch_add(1); });
  threads.join();
  EXPECT_EQ(finished.load(), 4u);
  // The second join must return at once, and started() still reports 4.
  threads.join();
  EXPECT_EQ(threads.started(), 4u);
}

}  // namespace
