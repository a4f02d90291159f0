/*
 * Checks the functions that change the shared activity record, which says what the launcher is
 * doing and how far a download has come. Most tests fill a record with set_activity_download, make
 * one change and compare a snapshot taken afterwards. The clock is set by hand where time stamps
 * matter. One test runs real threads against each other, and the percent calculation is checked on
 * its own, without a record.
 */
#include "server/state/activity_setters.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <limits>
#include <optional>
#include <thread>

#include "support/manual_clock.hpp"

namespace {

using server::Activity;
using server::DownloadProgress;
using server::SharedActivity;
using namespace std::chrono_literals;

// The largest byte count, where multiplying by 100 in 64 bits would overflow.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Only idle, done and error can be claimed. A claim replaces state and message and resets
// progress, figures and rate stamp; a refusal leaves all of them as they were, so the running
// operation's display is not disturbed.
TEST(BeginOperation, ClaimsOnlyARestingRecord) {
  struct Case {
    server::ActivityState before;
    bool claimed;
  };
  const Case cases[] = {
      {server::ActivityState::idle, true},        {server::ActivityState::done, true},
      {server::ActivityState::error, true},       {server::ActivityState::starting, false},
      {server::ActivityState::installing, false}, {server::ActivityState::running, false},
  };
  test_support::ManualClock clock;
  for (const auto& c : cases) {
    SharedActivity shared(clock);
    // Every field starts with a value that differs from its reset value, so both clearing and
    // keeping show up.
    server::set_activity_download(shared, c.before, "old", 60, {5, 10, 99});
    auto claim =
        server::begin_operation(shared, server::ActivityState::installing, "Проверяем сборку");
    const Activity after = shared.snapshot();
    if (c.claimed) {
      EXPECT_TRUE(claim) << server::activity_state_text(c.before);
      EXPECT_EQ(after.state, server::ActivityState::installing);
      EXPECT_EQ(after.message, "Проверяем сборку");
      EXPECT_EQ(after.progress, 0);
      EXPECT_FALSE(after.download);
      EXPECT_FALSE(after.rate_time);
    } else {
      // Has to end the test on failure, because a successful claim has no error to read below.
      ASSERT_FALSE(claim) << server::activity_state_text(c.before);
      EXPECT_EQ(claim.error().whole(),
                "Дождитесь завершения текущей операции или закройте Minecraft.");
      EXPECT_EQ(after.state, c.before);
      EXPECT_EQ(after.message, "old");
      EXPECT_EQ(after.progress, 60);
      EXPECT_EQ(after.download->received, 5u);
      EXPECT_TRUE(after.rate_time);
    }
  }
}

// Checking the state and taking it must be a single step. If they were separate, both threads
// could see idle and both would start.
TEST(BeginOperation, OfTwoRacingStartersExactlyOneWins) {
  // One round may happen to run the threads one after the other, so many rounds are played, each
  // with a fresh record.
  for (int round = 0; round < 200; ++round) {
    SharedActivity shared;
    std::latch start(2);
    std::atomic<int> winners = 0;
    auto starter = [&](server::ActivityState state) {
      // Neither thread goes on until both have arrived, which brings the two calls close together.
      start.arrive_and_wait();
      if (server::begin_operation(shared, state, "go")) ++winners;
    };
    std::thread first(starter, server::ActivityState::starting);
    std::thread second(starter, server::ActivityState::installing);
    first.join();
    second.join();
    ASSERT_EQ(winners.load(), 1) << "round " << round;
  }
}

// Figures survive only when received equals total and the new state is starting or installing: 500
// of 500 stays, 400 of 500 goes. Even then the rate and its stamp are dropped, since a finished
// download has no current speed.
TEST(SetActivity, KeepsOnlyFinishedFiguresWhileStartingOrInstalling) {
  struct Case {
    DownloadProgress before;
    server::ActivityState state;
    bool kept;
  };
  const Case cases[] = {
      {{500, 500, 1234}, server::ActivityState::installing, true},
      {{500, 500, 1234}, server::ActivityState::starting, true},
      {{500, 500, std::nullopt}, server::ActivityState::installing, true},
      {{400, 500, 1234}, server::ActivityState::installing, false},
      {{500, 500, 1234}, server::ActivityState::running, false},
      {{500, 500, 1234}, server::ActivityState::done, false},
      {{500, 500, 1234}, server::ActivityState::error, false},
      {{500, 500, 1234}, server::ActivityState::idle, false},
  };
  test_support::ManualClock clock;
  for (const auto& c : cases) {
    SharedActivity shared(clock);
    server::set_activity_download(shared, server::ActivityState::installing, "x", 40, c.before);
    server::set_activity(shared, c.state, "next", 77);
    const Activity after = shared.snapshot();
    EXPECT_EQ(after.state, c.state);
    EXPECT_EQ(after.message, "next");
    EXPECT_EQ(after.progress, 77);
    EXPECT_FALSE(after.rate_time);
    // Stops here on a mismatch, because the figures are dereferenced below.
    ASSERT_EQ(after.download.has_value(), c.kept)
        << c.before.received << " " << server::activity_state_text(c.state);
    if (c.kept) {
      EXPECT_EQ(after.download->received, 500u);
      EXPECT_EQ(after.download->total, 500u);
      EXPECT_FALSE(after.download->bytes_per_second);
    }
  }
}

TEST(SetActivity, WithoutFiguresThereAreNoneAfterwards) {
  SharedActivity shared;
  server::set_activity(shared, server::ActivityState::starting, "a", 1);
  EXPECT_FALSE(shared.snapshot().download);
}

// The stamp tells when the rate was measured, so the two must come and go together.
TEST(SetActivityDownload, StampsARateAndClearsTheStampWithoutOne) {
  test_support::ManualClock clock;
  SharedActivity shared(clock);
  server::set_activity_download(shared, server::ActivityState::starting, "a", 10, {1, 10, 400});
  Activity with_rate = shared.snapshot();
  EXPECT_EQ(with_rate.rate_time, clock.monotonic_now());
  EXPECT_EQ(with_rate.download->bytes_per_second, 400u);

  // Without this step the old and the new stamp would be equal, and a missing update would go
  // unnoticed.
  clock.advance(1s);
  server::set_activity_download(shared, server::ActivityState::starting, "b", 20, {2, 10, 800});
  EXPECT_EQ(shared.snapshot().rate_time, clock.monotonic_now());

  server::set_activity_download(shared, server::ActivityState::starting, "c", 30, {3, 10});
  const Activity without_rate = shared.snapshot();
  EXPECT_FALSE(without_rate.rate_time);
  EXPECT_FALSE(without_rate.download->bytes_per_second);
  EXPECT_EQ(without_rate.download->received, 3u);
  EXPECT_EQ(without_rate.message, "c");
  EXPECT_EQ(without_rate.progress, 30);
}

// 499 of 500 is 99.8 percent and gives 99, so 100 appears only once everything has arrived. A
// total of zero gives 0 instead of a division by zero. kMax is odd, so kMax / 2 is just under half
// and gives 49. The last row uses a total too large for 32 bits.
TEST(DownloadPercent, RoundsDownAndStaysInRange) {
  struct Case {
    std::uint64_t received, total;
    std::uint8_t percent;
  };
  const Case cases[] = {
      {1, 3, 33},
      {0, 500, 0},
      {499, 500, 99},
      {500, 500, 100},
      {7, 0, 0},
      {0, 0, 0},
      {600, 500, 100},  // never above 100
      {kMax - 1, kMax, 99},
      {kMax / 2, kMax, 49},  // no overflow
      {12'884'901'888 / 2, 12'884'901'888, 50},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(server::download_percent(c.received, c.total), c.percent)
        << c.received << "/" << c.total;
  }
}

}  // namespace
