/*
 * Checks how an activity record is turned into JSON for a client and how an outdated download rate
 * is left out of it. The record is cloned, the rate is removed from the clone if its stamp is too
 * old, and the stored record stays unchanged. Ages come from a clock moved by hand, so the limit
 * can be tested to the nanosecond.
 */
#include "server/state/activity.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "support/manual_clock.hpp"

namespace {

using namespace std::chrono_literals;
using server::Activity;
using server::DownloadProgress;

// Goes through the same conversion for every comparison, so the tests see the exact text,
// including the order of members.
std::string compact(const Activity& activity) {
  return storage::to_compact_json(server::activity_to_value(activity)).value();
}

// Absent figures and an absent rate have no member at all, not a null. A rate of 0 is a value and
// is still written. 18446744073709551615 is the largest 64-bit count and must keep all its digits,
// which a floating-point number could not hold.
TEST(ActivityJson, MembersSortedAndOptionalOnesLeftOut) {
  struct Case {
    const char* name;
    Activity activity;
    const char* json;
  };
  const Case cases[] = {
      {"fresh record", Activity{}, R"({"message":"","progress":0,"state":"idle"})"},
      // 65 is 'A': the percent must still be written as a number.
      {"figures without a rate",
       Activity{.state = server::ActivityState::installing,
                .message = "Скачиваем карту",
                .progress = 65,
                .download = DownloadProgress{.received = 650, .total = 1000}},
       R"({"download":{"received":650,"total":1000},"message":"Скачиваем карту",)"
       R"("progress":65,"state":"installing"})"},
      {"figures with a rate and a stamp that is never sent",
       Activity{.state = server::ActivityState::starting,
                .message = "m",
                .progress = 100,
                .download = DownloadProgress{.received = 18446744073709551615u,
                                             .total = 18446744073709551615u,
                                             .bytes_per_second = 0},
                .rate_time = platform::MonotonicInstant(5s)},
       R"({"download":{"bytesPerSecond":0,"received":18446744073709551615,)"
       R"("total":18446744073709551615},"message":"m","progress":100,"state":"starting"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compact(c.activity), c.json);
  }
}

// The limit itself still counts as fresh: at exactly 3 s the rate is shown, one nanosecond later
// it is hidden. A rate without a stamp has no known age and stays.
TEST(ActivityStaleRate, RateHiddenOnlyWhenOlderThanThreeSeconds) {
  struct Case {
    const char* name;
    std::optional<std::chrono::nanoseconds> rate_age;  // none: no stamp
    bool rate_shown;
  };
  const Case cases[] = {
      {"2.9 s old", 2900ms, true},
      {"exactly 3 s old", 3s, true},
      {"just over 3 s old", 3s + 1ns, false},
      {"3.5 s old", 3500ms, false},
      {"no stamp", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::ManualClock clock;
    Activity stored{
        .state = server::ActivityState::starting,
        .message = "Скачиваем файлы",
        .progress = 40,
        .download = DownloadProgress{.received = 40, .total = 100, .bytes_per_second = 1024}};
    if (c.rate_age) {
      // The stamp is taken before the clock moves, so the rate's age is exactly the value in the
      // table.
      stored.rate_time = clock.monotonic_now();
      clock.advance(*c.rate_age);
    }

    // Hiding works in place, hence the clone: a reader must not erase the rate for the others.
    Activity copy = server::clone_activity(stored);
    server::hide_stale_rate(copy, clock);

    // Only the rate may vanish. The byte counts have to remain, and they are read below.
    ASSERT_TRUE(copy.download.has_value());
    EXPECT_EQ(copy.download->bytes_per_second.has_value(), c.rate_shown);
    EXPECT_EQ(copy.download->received, 40u);
    EXPECT_EQ(copy.download->total, 100u);
    EXPECT_EQ(copy.message, stored.message);
    // The stored record keeps its rate either way.
    EXPECT_EQ(stored.download->bytes_per_second, std::optional<std::uint64_t>(1024));
  }
}

// The stamp is 10 s old, well past the limit, but there is no download to change, so the function
// has to check for one first. The stamp does not show up in the JSON either.
TEST(ActivityStaleRate, RecordWithoutFiguresIsLeftAlone) {
  test_support::ManualClock clock;
  Activity copy{.state = server::ActivityState::done,
                .message = "Готово",
                .progress = 100,
                .rate_time = clock.monotonic_now()};
  clock.advance(10s);
  server::hide_stale_rate(copy, clock);
  EXPECT_EQ(compact(copy), R"({"message":"Готово","progress":100,"state":"done"})");
}

// Clients compare these words, so changing one breaks them even though the C++ code still
// compiles.
TEST(ActivityJson, EachStateHasItsWireWord) {
  using server::ActivityState;
  const std::pair<ActivityState, const char*> cases[] = {
      {ActivityState::idle, "idle"},
      {ActivityState::starting, "starting"},
      {ActivityState::installing, "installing"},
      {ActivityState::running, "running"},
      {ActivityState::done, "done"},
      {ActivityState::error, "error"},
  };
  for (const auto& [state, word] : cases) EXPECT_EQ(server::activity_state_text(state), word);
}

}  // namespace
