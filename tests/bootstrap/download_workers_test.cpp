/*
 * Runs bootstrap::download_all against a fake mirror and judges it by the returned error, the
 * files on disk, the mirror's request counts and the reporter's events. The fixture generates a
 * version, derives the jobs from its bytes and aims them at a folder that starts empty. Tests that
 * need files already in place run download_all once first, then compare request counts before and
 * after. Report timing is made countable by replacing the clock: one stands still, the other moves
 * with each reading.
 */
#include "bootstrap/download_workers.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/fake_mojang_mirror.hpp"
#include "support/manual_clock.hpp"
#include "support/recording_reporter.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using bootstrap::Download;
using bootstrap::DownloadJob;
using test_support::FakeMojangMirror;
using test_support::ProgressEvent;
using test_support::RecordingReporter;

constexpr char kStatus[] = "Скачиваем Minecraft и ресурсы";

// One job per asset object of the generated version, stored as the game stores them.
std::vector<DownloadJob> asset_jobs(const test_support::FakeMojangVersion& version,
                                    const fs::path& folder) {
  std::vector<DownloadJob> jobs;
  for (const auto& [url, bytes] : version.files) {
    if (!url.starts_with("https://resources.download.minecraft.net/")) continue;
    // Hash and size are computed from the bytes the mirror publishes, so an unchanged job must
    // pass verification. A hash starting "ab12" is stored as ab/ab12... under the folder.
    const std::string hash = test_support::sha1_hex(bytes);
    jobs.push_back({folder / hash.substr(0, 2) / hash, {url, hash, bytes.size()}});
  }
  return jobs;
}

std::uint64_t total_size(const std::vector<DownloadJob>& jobs) {
  std::uint64_t total = 0;
  for (const auto& job : jobs) total += job.download.size;
  return total;
}

// Compares with the generated version, not with the replies, so a reply a test has overridden does
// not change what is expected.
void expect_complete(const std::vector<DownloadJob>& jobs, const FakeMojangMirror& mirror) {
  for (const auto& job : jobs) {
    EXPECT_EQ(test_support::read_file(job.path), mirror.version().bytes(job.download.url))
        << job.path;
  }
}

// Searches at every depth, because the targets lie in sub-folders. The folder must exist: the
// iterator throws when it cannot open it.
bool has_temporary_file(const fs::path& folder) {
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".tmp")) return true;
  }
  return false;
}

// A clock that moves a fixed step each time it is read, so the throttle can
// be checked without waiting.
class SteppingClock final : public platform::Clock {
 public:
  explicit SteppingClock(std::chrono::milliseconds step) : step_(step) {}
  // fetch_add returns the count before the addition, so with a 50 ms step the readings are 50,
  // 100, 150 ms and so on, and two threads never get the same one.
  platform::MonotonicInstant monotonic_now() const override {
    return platform::MonotonicInstant(step_ * reads_.fetch_add(1));
  }
  platform::WallInstant wall_now() const override { return {}; }
  // The value the next reading will return, one step past the latest. Looking at it does not push
  // the clock on, so a reporter can note the time without disturbing the throttle it measures.
  std::chrono::nanoseconds now_without_moving() const { return step_ * reads_.load(); }

 private:
  std::chrono::milliseconds step_;
  // Mutable because reading the time is const in the interface, atomic because several workers
  // read the same clock.
  mutable std::atomic<long> reads_{1};
};

// Members are built in declaration order and lean on earlier ones: mirror_ needs options_, client_
// needs mirror_, jobs_ needs mirror_ and dir_, and config_ holds the address of still_clock_. Keep
// that order when adding or moving members.
class DownloadWorkers : public ::testing::Test {
 protected:
  test_support::FakeVersionOptions options_ = [] {
    test_support::FakeVersionOptions options;
    options.asset_count = 30;
    // Sizes run from 1000 to 1000 + 97 * 29 = 3813 bytes, so a size mixed up between two assets
    // would show.
    options.asset_size = [](std::size_t i) { return 1000 + 97 * i; };
    return options;
  }();
  FakeMojangMirror mirror_{test_support::generate_fake_version(options_)};
  cloud::HttpClient client_ = mirror_.client();
  test_support::TempDir dir_;
  std::vector<DownloadJob> jobs_ = asset_jobs(mirror_.version(), dir_ / "objects");
  RecordingReporter reporter_;
  // A clock that never moves: no report between the first and the last.
  test_support::ManualClock still_clock_;
  bootstrap::PreparationConfig config_{.clock = &still_clock_};
};

TEST_F(DownloadWorkers, MissingFilesAreFetchedWithAFirstAndAFinalReport) {
  ASSERT_TRUE(bootstrap::download_all(client_, jobs_, reporter_, kStatus, config_));
  expect_complete(jobs_, mirror_);
  EXPECT_EQ(mirror_.requested_urls().size(), jobs_.size());
  EXPECT_FALSE(has_temporary_file(dir_.path()));

  const auto events = reporter_.events();
  ASSERT_EQ(events.size(), 2u);
  const std::uint64_t total = total_size(jobs_);
  for (const auto& event : events) {
    EXPECT_EQ(event.kind, ProgressEvent::Kind::download);
    EXPECT_EQ(event.message, kStatus);
    EXPECT_EQ(event.figures->total, total);
  }
  EXPECT_EQ(events[0].percent, 0);
  EXPECT_EQ(events[0].figures->received, 0u);
  EXPECT_FALSE(events[0].figures->bytes_per_second);
  EXPECT_EQ(events[1].percent, 100);
  EXPECT_EQ(events[1].figures->received, total);
  // The clock stood still, so the rate is taken over the shortest time, 1 ms.
  EXPECT_EQ(events[1].figures->bytes_per_second, total * 1000);
}

TEST_F(DownloadWorkers, EachWorkerKeepsItsConnection) {
  const bootstrap::PreparationConfig config{.max_workers = 3, .clock = &still_clock_};
  ASSERT_TRUE(bootstrap::download_all(client_, jobs_, reporter_, kStatus, config));
  EXPECT_EQ(mirror_.requested_urls().size(), jobs_.size());
  // An upper bound, not an equality: a worker that finds no job left need not connect.
  EXPECT_LE(mirror_.connection_count(), 3u);
}

TEST_F(DownloadWorkers, EmptyListAndCompleteFolderMakeNoRequestAndNoReport) {
  ASSERT_TRUE(bootstrap::download_all(client_, {}, reporter_, kStatus, config_));
  ASSERT_TRUE(bootstrap::download_all(client_, jobs_, reporter_, kStatus, config_));
  const auto after_first_run = mirror_.requested_urls().size();

  RecordingReporter second;
  ASSERT_TRUE(bootstrap::download_all(client_, jobs_, second, kStatus, config_));
  EXPECT_EQ(mirror_.requested_urls().size(), after_first_run);
  EXPECT_TRUE(second.events().empty());
}

TEST_F(DownloadWorkers, OnlyDamagedFilesAreFetchedAgain) {
  ASSERT_TRUE(bootstrap::download_all(client_, jobs_, reporter_, kStatus, config_));
  // Two kinds of damage: the first file keeps its length, so only its hash gives it away, while
  // the second is already wrong by size.
  const DownloadJob& same_length = jobs_[3];
  const DownloadJob& truncated = jobs_[7];
  test_support::write_file(same_length.path, std::string(same_length.download.size, 'x'));
  test_support::write_file(truncated.path, "short");
  const auto before = mirror_.requested_urls().size();

  RecordingReporter second;
  ASSERT_TRUE(bootstrap::download_all(client_, jobs_, second, kStatus, config_));
  expect_complete(jobs_, mirror_);
  const auto urls = mirror_.requested_urls();
  ASSERT_EQ(urls.size(), before + 2);
  EXPECT_EQ(mirror_.request_count(same_length.download.url), 2u);
  EXPECT_EQ(mirror_.request_count(truncated.download.url), 2u);
  const auto events = second.events();
  ASSERT_FALSE(events.empty());
  // The total counts only what has to be fetched, not the files found intact.
  EXPECT_EQ(events[0].figures->total, same_length.download.size + truncated.download.size);
}

// The files are already correct on disk, so a run that looked only at them would succeed. Failure
// with no request and no report shows that the job data itself is checked before anything starts.
TEST_F(DownloadWorkers, BadJobDataFailsVerificationEvenForACorrectFile) {
  ASSERT_TRUE(bootstrap::download_all(client_, jobs_, reporter_, kStatus, config_));
  const auto before = mirror_.requested_urls().size();
  struct Case {
    const char* name;
    std::function<void(Download&)> change;
  };
  const Case cases[] = {
      {"disallowed url", [](Download& d) { d.url = "https://example.com/" + d.sha1; }},
      {"url with a query", [](Download& d) { d.url += "?x"; }},
      {"upper-case sha1",
       [](Download& d) {
         for (char& c : d.sha1) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
       }},
      {"size over 256 MiB", [](Download& d) { d.size = bootstrap::kMaxGameFileBytes + 1; }},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that one change does not carry over into the next.
    auto jobs = jobs_;
    c.change(jobs[5].download);
    RecordingReporter reporter;
    auto result = bootstrap::download_all(client_, jobs, reporter, kStatus, config_);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().whole(), "Недопустимые данные загрузки Minecraft.") << c.name;
    EXPECT_TRUE(reporter.events().empty()) << c.name;
  }
  EXPECT_EQ(mirror_.requested_urls().size(), before);
}

// The limit itself is allowed. The expected error is that of a failed download, not the
// invalid-data message that one byte more produces.
TEST_F(DownloadWorkers, LargestAcceptedSizePassesVerification) {
  DownloadJob job = jobs_[0];
  job.download.size = bootstrap::kMaxGameFileBytes;
  auto result = bootstrap::download_all(client_, {job}, reporter_, kStatus, config_);
  ASSERT_FALSE(result);
  // It got as far as the download, which the short body fails.
  EXPECT_EQ(result.error().whole(),
            "Не удалось подготовить " + job.path.string() + ": Файл Minecraft не прошёл проверку.");
}

TEST_F(DownloadWorkers, DownloadFailuresNameTheFileAndLeaveNoPartialFile) {
  struct Case {
    const char* name;
    std::function<void(FakeMojangMirror&, const std::string& url)> fault;
    std::string cause;  // empty: the HTTP client's own error
  };
  // The wording tells where a fault is noticed: a surplus byte breaks the size limit, while a body
  // one byte short, or of equal length with other content, fails the final check.
  const Case cases[] = {
      {"too many bytes", [](auto& m, auto& url) { m.send_extra(url, 1); },
       "Размер файла Minecraft отличается от ожидаемого."},
      {"too few bytes",
       [](auto& m, auto& url) { m.replace_content(url, m.version().bytes(url).substr(1)); },
       "Файл Minecraft не прошёл проверку."},
      {"other content",
       [](auto& m, auto& url) {
         m.replace_content(url, std::string(m.version().bytes(url).size(), 'x'));
       },
       "Файл Minecraft не прошёл проверку."},
      {"not found", [](auto& m, auto& url) { m.fail_with_status(url, 404); },
       "Сервер Minecraft вернул HTTP 404."},
      {"connection cut", [](auto& m, auto& url) { m.cut_after(url, 10); }, ""},
  };
  for (const auto& c : cases) {
    // A new folder for each case: files left complete by the case before would not be fetched
    // again, and the check on the other workers would prove nothing.
    test_support::TempDir dir;
    const auto jobs = asset_jobs(mirror_.version(), dir / "objects");
    const DownloadJob& broken = jobs[4];
    c.fault(mirror_, broken.download.url);
    auto result = bootstrap::download_all(client_, jobs, reporter_, kStatus, config_);
    ASSERT_FALSE(result) << c.name;
    // Asserted, not expected, because chain()[1] is read below.
    ASSERT_GE(result.error().chain().size(), 2u) << c.name;
    EXPECT_EQ(result.error().outermost(), "Не удалось подготовить " + broken.path.string())
        << c.name;
    if (!c.cause.empty()) {
      EXPECT_EQ(result.error().chain()[1], c.cause) << c.name;
    }
    EXPECT_FALSE(fs::exists(broken.path)) << c.name;
    EXPECT_FALSE(has_temporary_file(dir.path())) << c.name;
    // The other workers went on: every other file is complete.
    for (const auto& job : jobs) {
      // Compared by address, which works because broken refers to an element of this same vector.
      if (&job != &broken) {
        EXPECT_TRUE(fs::exists(job.path)) << c.name << " " << job.path;
      }
    }
    // The mirror is shared by the cases, so the fault is taken back before the next one.
    mirror_.override_reply(broken.download.url, mirror_.published_reply(broken.download.url));
  }
}

// With both sizes 0 the total is 0 and a percentage would divide by zero, so no report is made.
// The files must still be created.
TEST_F(DownloadWorkers, ZeroTotalIsFetchedWithoutReports) {
  const std::string url = "https://resources.download.minecraft.net/da/empty";
  mirror_.override_reply(url, test_support::FakeReply::bytes("", "application/octet-stream"));
  const Download empty{url, test_support::sha1_hex(""), 0};
  const std::vector<DownloadJob> jobs = {{dir_ / "a" / "empty", empty},
                                         {dir_ / "b" / "empty", empty}};
  ASSERT_TRUE(bootstrap::download_all(client_, jobs, reporter_, kStatus, config_));
  for (const auto& job : jobs) EXPECT_TRUE(fs::is_regular_file(job.path)) << job.path;
  EXPECT_TRUE(reporter_.events().empty());
}

// Equal jobs are not merged: three requests are expected even if one download ends before another
// begins. Workers may be writing the same target together, and it must still end up whole.
TEST_F(DownloadWorkers, RepeatedTargetIsFetchedForEachOccurrence) {
  const std::vector<DownloadJob> jobs = {jobs_[0], jobs_[0], jobs_[0]};
  ASSERT_TRUE(bootstrap::download_all(client_, jobs, reporter_, kStatus, config_));
  EXPECT_EQ(test_support::read_file(jobs_[0].path), mirror_.version().bytes(jobs_[0].download.url));
  EXPECT_EQ(mirror_.request_count(jobs_[0].download.url), 3u);
  EXPECT_FALSE(has_temporary_file(dir_.path()));
}

TEST_F(DownloadWorkers, ReportsAreAtLeastOneIntervalApartOverAllWorkers) {
  for (const auto& job : jobs_)
    mirror_.trickle(job.download.url, 200, std::chrono::milliseconds(0));
  // At 50 ms a reading, the 400 ms expected between reports take at least eight readings, from
  // whichever workers they come.
  SteppingClock clock(std::chrono::milliseconds(50));
  // No interval is given, so the default one is under test; the 400 ms below has to follow it if
  // it changes.
  const bootstrap::PreparationConfig config{.clock = &clock};

  // Records the clock with each report; reports are made one at a time.
  struct TimedReporter final : bootstrap::ProgressReporter {
    const SteppingClock& clock;
    std::vector<std::pair<std::chrono::nanoseconds, cloud::DownloadProgress>> reports;
    explicit TimedReporter(const SteppingClock& c) : clock(c) {}
    void status(std::string_view) override {}
    void report(std::string_view, const std::optional<cloud::DownloadProgress>&) override {}
    void download(std::string_view, std::uint8_t percent,
                  const cloud::DownloadProgress& figures) override {
      // The division rounds down: 999 bytes of 1000 give 99, so 100 appears only once everything
      // has arrived.
      EXPECT_EQ(percent, figures.received * 100 / figures.total);
      reports.emplace_back(clock.now_without_moving(), figures);
    }
  } reporter(clock);

  ASSERT_TRUE(bootstrap::download_all(client_, jobs_, reporter, kStatus, config));
  // Besides the first and the last report, at least two must lie between them for the loop to
  // compare.
  ASSERT_GE(reporter.reports.size(), 4u);
  const auto start = reporter.reports.front().first;
  auto previous = start;
  std::uint64_t previous_received = 0;
  // Starts after the first report, which serves as the baseline, and stops before the last, which
  // is made at completion and need not wait for the interval.
  for (std::size_t i = 1; i + 1 < reporter.reports.size(); ++i) {
    const auto& [at, figures] = reporter.reports[i];
    EXPECT_GE(at - previous, std::chrono::milliseconds(400)) << i;
    EXPECT_GE(figures.received, previous_received) << i;
    EXPECT_TRUE(figures.bytes_per_second.has_value()) << i;
    previous = at;
    previous_received = figures.received;
  }
}

// An exception that leaves a thread's function ends the whole process, so it has to be caught in
// the worker and come back as an ordinary error.
TEST_F(DownloadWorkers, ReporterThatThrowsInAWorkerAbortsThePreparation) {
  struct ThrowingReporter final : bootstrap::ProgressReporter {
    std::atomic<int> calls{0};
    void status(std::string_view) override {}
    void report(std::string_view, const std::optional<cloud::DownloadProgress>&) override {}
    void download(std::string_view, std::uint8_t, const cloud::DownloadProgress&) override {
      // The first report comes from the calling thread; later ones from workers.
      if (calls.fetch_add(1) > 0) throw std::runtime_error("status record gone");
    }
  } reporter;
  // A zero interval removes the throttle, so workers do report and reach the throw.
  const bootstrap::PreparationConfig config{.progress_interval = std::chrono::nanoseconds(0)};
  auto result = bootstrap::download_all(client_, jobs_, reporter, kStatus, config);
  ASSERT_FALSE(result);
  // The message stands alone, without the exception's own text.
  EXPECT_EQ(result.error().whole(), "Подготовка файлов прервалась.");
  EXPECT_FALSE(has_temporary_file(dir_.path()));
}

}  // namespace
