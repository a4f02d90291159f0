#pragma once
// A clock that stands still until the test moves it.

#include <chrono>

#include "platform/system.hpp"

namespace test_support {

class ManualClock final : public platform::Clock {
 public:
  platform::MonotonicInstant monotonic_now() const override { return monotonic_; }
  platform::WallInstant wall_now() const override { return wall_; }

  // Sets the wall clock to a Unix time; the monotonic clock stays.
  void set_unix_seconds(long long seconds) {
    wall_ = platform::WallInstant(std::chrono::seconds(seconds));
  }

  // Moves both clocks forward by the same amount.
  void advance(std::chrono::nanoseconds step) {
    monotonic_ += step;
    wall_ += std::chrono::duration_cast<platform::WallInstant::duration>(step);
  }

 private:
  platform::MonotonicInstant monotonic_{std::chrono::hours(1)};
  platform::WallInstant wall_{std::chrono::sys_days(std::chrono::year(2026) / 1 / 1)};
};

}  // namespace test_support
