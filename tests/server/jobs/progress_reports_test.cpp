/*
 * Turns download figures into the state, text and percent that an activity shows, and checks the
 * result through its snapshots. A build download is scaled to 75 percent of the bar and a map
 * download to all of it, while forward_progress passes on a caller's own text and copes with
 * missing or impossible figures.
 */
#include "server/jobs/progress_reports.hpp"

#include <gtest/gtest.h>

#include "support/manual_clock.hpp"

namespace {

using server::DownloadProgress;

TEST(ArchiveReporters, BuildFillsThreeQuartersAndMapTheWholeBar) {
  struct Case {
    DownloadProgress progress;
    std::uint8_t build;
    std::uint8_t map;
  };
  // Percentages are cut, not rounded, and the build's share is taken from the cut value: 1 of 3 is
  // 33, and 33 * 75 / 100 gives 24, where scaling first would give 25.
  const Case cases[] = {
      {{100, 100, std::nullopt}, 75, 100},
      {{50, 100, 512}, 37, 50},
      {{0, 100, std::nullopt}, 0, 0},
      {{1, 3, std::nullopt}, 24, 33},
  };
  test_support::ManualClock clock;
  for (const auto& c : cases) {
    server::SharedActivity activity(clock);
    server::report_build_download(activity, server::ActivityState::installing, c.progress);
    auto seen = activity.snapshot();
    EXPECT_EQ(seen.state, server::ActivityState::installing);
    EXPECT_EQ(seen.message, "Скачиваем сборку с Torvish");
    EXPECT_EQ(seen.progress, c.build) << c.progress.received;
    EXPECT_EQ(seen.download->received, c.progress.received);
    // A time for the rate is kept only when a speed came with the figures.
    EXPECT_EQ(seen.rate_time.has_value(), c.progress.bytes_per_second.has_value());

    // Reported on the same activity, so the build's state and text must be replaced.
    server::report_map_download(activity, server::ActivityState::starting, c.progress);
    seen = activity.snapshot();
    EXPECT_EQ(seen.state, server::ActivityState::starting);
    EXPECT_EQ(seen.message, "Скачиваем карту с Torvish");
    EXPECT_EQ(seen.progress, c.map) << c.progress.received;
  }
}

TEST(ForwardProgress, PercentFromTheFiguresOrZeroWithoutThem) {
  server::SharedActivity activity;
  server::forward_progress(activity, server::ActivityState::starting, "Скачиваем файлы",
                           DownloadProgress{1, 3});
  auto seen = activity.snapshot();
  EXPECT_EQ(seen.progress, 33);
  EXPECT_EQ(seen.message, "Скачиваем файлы");
  ASSERT_TRUE(seen.download);
  EXPECT_EQ(seen.download->total, 3u);

  // Figures the callers promise never to send are still kept in range.
  server::forward_progress(activity, server::ActivityState::starting, "x", DownloadProgress{5, 0});
  EXPECT_EQ(activity.snapshot().progress, 0);
  // 900 of 300 would be 300 percent and is held at 100.
  server::forward_progress(activity, server::ActivityState::starting, "x",
                           DownloadProgress{900, 300});
  EXPECT_EQ(activity.snapshot().progress, 100);

  // Without figures the earlier ones must be dropped, or the new text would appear with the last
  // download's 100 percent.
  server::forward_progress(activity, server::ActivityState::running, "Проверяем файлы",
                           std::nullopt);
  seen = activity.snapshot();
  EXPECT_EQ(seen.progress, 0);
  EXPECT_FALSE(seen.download);
  EXPECT_EQ(seen.state, server::ActivityState::running);
}

}  // namespace
