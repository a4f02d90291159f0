/*
 * Passes posted work through one locked queue to the lane's threads, which run it outside the lock
 * so that posting never waits for running work.
 */
#include "server/routes/work_lane.hpp"

namespace server {

WorkLane::WorkLane(std::size_t threads) : threads_(threads, [this](std::size_t) { serve(); }) {}

WorkLane::~WorkLane() {
  std::deque<Work> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Swapped out so that the dropped work is destroyed only after the lock is released and the
    // threads have joined.
    dropped.swap(waiting_);
  }
  ready_.notify_all();
  threads_.join();
}

void WorkLane::post(Work work) {
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(work));
  }
  ready_.notify_one();
}

void WorkLane::serve() {
  for (;;) {
    Work work;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (stopping_) return;
      work = std::move(waiting_.front());
      waiting_.pop_front();
    }
    try {
      work();
    } catch (...) {
      // A piece of work that throws costs only itself; the lane keeps serving.
    }
  }
}

}  // namespace server
