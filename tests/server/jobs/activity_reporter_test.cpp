/*
 * Checks how progress calls end up in the shared activity record. Each test begins an operation in
 * a phase, binds a reporter to that same phase, lets the calls come from the test itself, from the
 * downloader or from an archive import, and then reads the record through snapshot(). Percentage,
 * byte figures and speed can change independently, so they are checked one by one.
 */
#include "server/jobs/activity_reporter.hpp"

#include <gtest/gtest.h>

#include "bootstrap/download_workers.hpp"
#include "pack/build_unpack.hpp"
#include "support/fake_mojang_mirror.hpp"
#include "support/manual_clock.hpp"
#include "support/temp_dir.hpp"
#include "support/zip_builder.hpp"

namespace {

using server::DownloadProgress;

TEST(ActivityReporter, EachOperationSetsTheRecordUnderTheBoundPhase) {
  test_support::ManualClock clock;
  server::SharedActivity activity(clock);
  ASSERT_TRUE(server::begin_operation(activity, server::ActivityState::starting,
                                      "Проверяем файлы Minecraft"));
  server::ActivityReporter reporter(activity, server::ActivityState::starting);

  // This call is given its percentage, 40, along with the figures. As they include a speed, the
  // record also gets a rate time.
  reporter.download("Скачиваем Minecraft и ресурсы", 40,
                    DownloadProgress{.received = 400, .total = 1000, .bytes_per_second = 77});
  auto record = activity.snapshot();
  EXPECT_EQ(record.state, server::ActivityState::starting);
  EXPECT_EQ(record.message, "Скачиваем Minecraft и ресурсы");
  EXPECT_EQ(record.progress, 40);
  ASSERT_TRUE(record.download);
  EXPECT_EQ(record.download->bytes_per_second, 77u);
  EXPECT_TRUE(record.rate_time);

  reporter.report("Скачиваем Java", DownloadProgress{.received = 1, .total = 3});
  record = activity.snapshot();
  EXPECT_EQ(record.message, "Скачиваем Java");
  // report() works the percentage out from the figures: 1 of 3 is 33.3, cut to 33.
  EXPECT_EQ(record.progress, 33);
  ASSERT_TRUE(record.download);
  EXPECT_EQ(record.download->received, 1u);
  // The new figures carry no speed, so the rate time of the earlier call is cleared and does not
  // linger.
  EXPECT_FALSE(record.rate_time);

  reporter.report("Проверяем файлы Java", std::nullopt);
  record = activity.snapshot();
  EXPECT_EQ(record.message, "Проверяем файлы Java");
  // Without figures the percentage falls back to 0 and the earlier download is removed from the
  // record.
  EXPECT_EQ(record.progress, 0);
  EXPECT_FALSE(record.download);

  reporter.status("Проверяем файлы Minecraft");
  record = activity.snapshot();
  EXPECT_EQ(record.state, server::ActivityState::starting);
  EXPECT_EQ(record.progress, 0);
}

TEST(ActivityReporter, DownloadPhaseEndsWithTheCompleteFiguresInTheRecord) {
  test_support::FakeVersionOptions options;
  options.asset_count = 8;
  test_support::FakeMojangMirror mirror(test_support::generate_fake_version(options));
  const auto client = mirror.client();
  test_support::TempDir dir;
  std::vector<bootstrap::DownloadJob> jobs;
  std::uint64_t total = 0;
  for (const auto& [url, bytes] : mirror.version().files) {
    // Only files from the asset host become jobs, and the total adds up the same files, so it can
    // be compared with the reporter's final figures.
    if (!url.starts_with("https://resources.download.minecraft.net/")) continue;
    const std::string hash = test_support::sha1_hex(bytes);
    // Each file is saved under its own hash, and the job carries the hash and size expected of it.
    jobs.push_back({dir / hash, {url, hash, bytes.size()}});
    total += bytes.size();
  }

  server::SharedActivity activity;
  ASSERT_TRUE(
      server::begin_operation(activity, server::ActivityState::installing, "Проверяем сборку"));
  server::ActivityReporter reporter(activity, server::ActivityState::installing);
  ASSERT_TRUE(bootstrap::download_all(client, jobs, reporter, "Скачиваем Minecraft и ресурсы"));

  const auto record = activity.snapshot();
  EXPECT_EQ(record.state, server::ActivityState::installing);
  EXPECT_EQ(record.message, "Скачиваем Minecraft и ресурсы");
  EXPECT_EQ(record.progress, 100);
  ASSERT_TRUE(record.download);
  EXPECT_EQ(record.download->received, total);
  EXPECT_EQ(record.download->total, total);
  // This record runs without a manual clock, so the speed depends on the real run; the test asks
  // only that there is one.
  EXPECT_TRUE(record.download->bytes_per_second);
}

TEST(ActivityUnpackReporter, AnImportAfterADownloadKeepsItsFiguresToTheEnd) {
  test_support::TempDir dir;
  test_support::write_zip(dir / "build.zip",
                          {{.name = "harbor.json", .bytes = R"({"name":"Orchid","version":"1.20.1"})"},
                           {.name = "mods/a.jar", .bytes = "jar"}});
  test_support::ManualClock clock;
  server::SharedActivity activity(clock);
  ASSERT_TRUE(server::begin_operation(activity, server::ActivityState::installing, "Скачиваем сборку с Torvish"));
  // Leaves the record as a finished download would: 10 of 10 bytes, a speed of 5 and 75 percent,
  // so that the import below has something to keep or replace.
  server::set_activity_download(activity, server::ActivityState::installing, "Скачиваем сборку с Torvish", 75,
                                DownloadProgress{.received = 10, .total = 10, .bytes_per_second = 5});
  server::ActivityUnpackReporter reporter(activity, server::ActivityState::installing);
  auto imported = pack::import_build_archive(dir / "root", dir / "build.zip", {reporter, true});
  ASSERT_TRUE(imported) << imported.error().whole();
  const auto record = activity.snapshot();
  EXPECT_EQ(record.state, server::ActivityState::installing);
  EXPECT_EQ(record.message, "Сборка установлена");
  EXPECT_EQ(record.progress, 100);
  ASSERT_TRUE(record.download);
  // The import moves the message and the percentage on to 100, while the byte counts of the
  // download stay. Only the speed is dropped.
  EXPECT_EQ(record.download->received, 10u);
  EXPECT_FALSE(record.download->bytes_per_second);
}

}  // namespace
