/*
 * Brings the files of a job list to their recorded content in two passes, in which workers claim
 * jobs through a shared atomic index. The first pass compares files with their records and
 * collects the mismatches under a mutex. The second fetches those, and it starts only after the
 * first has returned without an error, so its list no longer changes. Byte counts from the
 * download workers meet in one locked counter, which also decides when progress is due.
 */
#include "bootstrap/download_workers.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>

#include "bootstrap/download_hosts.hpp"
#include "bootstrap/file_check.hpp"
#include "bootstrap/worker_pool.hpp"
#include "platform/digest.hpp"

namespace bootstrap {

namespace {

using Seconds = std::chrono::duration<double>;

// Shortest elapsed time the final rate is computed over.
constexpr double kMinRateSeconds = 0.001;

struct VerifyPhase {
  const std::vector<DownloadJob>& jobs;
  std::mutex mutex;
  std::vector<DownloadJob> to_fetch;  // in the order the workers found them
};

// The shared state of the download workers; progress is reported while the
// counters' lock is held, so reports never overtake each other.
struct DownloadPhase {
  DownloadPhase(const HttpClient& client_, const std::vector<DownloadJob>& jobs_,
                ProgressReporter& reporter_, std::string_view status_text_,
                const PreparationConfig& config_)
      : client(client_),
        jobs(jobs_),
        reporter(reporter_),
        status_text(status_text_),
        config(config_) {}

  // The references and the text view are borrowed, so what they point to must outlive the phase.
  const HttpClient& client;
  const std::vector<DownloadJob>& jobs;
  ProgressReporter& reporter;
  std::string_view status_text;
  const PreparationConfig& config;
  // Filled in before the workers start; they read it without changing it.
  std::uint64_t total = 0;

  std::mutex mutex;
  std::uint64_t received = 0;
  // The value of received at the last report; the difference between the two is what the next rate
  // is computed from.
  std::uint64_t received_at_report = 0;
  platform::MonotonicInstant last_report{};

  void add_received(std::uint64_t bytes) {
    std::lock_guard lock(mutex);
    received += bytes;
    const auto now = config.clock->monotonic_now();
    // Bytes that arrive too early for a report are already counted, so the next report includes
    // them.
    if (now - last_report < config.progress_interval) return;
    const double seconds = Seconds(now - last_report).count();
    // With 3,000,000 bytes received, 1,000,000 at the last report and 0.5 s between, transfer_rate
    // is given 2,000,000 bytes and 0.5 s.
    reporter.download(status_text, cloud::download_percent(received, total),
                      {.received = received,
                       .total = total,
                       .bytes_per_second = cloud::transfer_rate(
                           static_cast<double>(received - received_at_report), seconds)});
    received_at_report = received;
    // The clock is read again so that time spent inside the reporter does not count towards the
    // next interval or its rate.
    last_report = config.clock->monotonic_now();
  }
};

// Includes the address test that fetch_to_file leaves to its callers; a job has to pass here
// before it can enter to_fetch.
bool has_valid_data(const Download& download) {
  return platform::is_lowercase_hex(download.sha1, 40) && is_allowed_download_url(download.url) &&
         download.size <= kMaxGameFileBytes;
}

Status verify_jobs_worker(VerifyPhase& phase, std::atomic<std::size_t>& next, std::size_t count) {
  // fetch_add returns the value before the increment, so no two workers get the same index. With a
  // count of 3, two workers may take 0 and 2 against 1, then draw 3 and 4 and stop.
  for (std::size_t index; (index = next.fetch_add(1)) < count;) {
    const DownloadJob& job = phase.jobs[index];
    if (!has_valid_data(job.download)) return fail("Недопустимые данные загрузки Minecraft.");
    if (!TRY(verify_file(job.path, job.download))) {
      // Only the push is locked; the slow file check above runs in parallel.
      std::lock_guard lock(phase.mutex);
      phase.to_fetch.push_back(job);
    }
  }
  return {};
}

Status download_one_job(const DownloadJob& job, DownloadPhase& phase) {
  return fetch_to_file(phase.client, job.path, job.download,
                       [&phase](std::uint64_t bytes) { phase.add_received(bytes); });
}

Status download_jobs_worker(DownloadPhase& phase, std::atomic<std::size_t>& next,
                            std::size_t count) {
  for (std::size_t index; (index = next.fetch_add(1)) < count;) {
    const DownloadJob& job = phase.jobs[index];
    TRY_CONTEXT(fmt::format("Не удалось подготовить {}", job.path.string()),
                download_one_job(job, phase));
  }
  return {};
}

}  // namespace

Status download_all(const HttpClient& client, const std::vector<DownloadJob>& jobs,
                    ProgressReporter& reporter, std::string_view status_text,
                    const PreparationConfig& config) {
  VerifyPhase verify{.jobs = jobs, .mutex = {}, .to_fetch = {}};
  TRY(run_on_workers(jobs.size(), config.max_workers, [&](std::size_t, auto& next, auto count) {
    return verify_jobs_worker(verify, next, count);
  }));

  DownloadPhase download(client, verify.to_fetch, reporter, status_text, config);
  // Sizes passed the 256 MiB cap in the first pass, so it would take 2^36 jobs to overflow 64
  // bits.
  for (const auto& job : verify.to_fetch) download.total += job.download.size;
  // When only files of length zero are missing, the total is 0: they are still fetched, but
  // nothing is reported.
  const bool reports = !verify.to_fetch.empty() && download.total > 0;
  if (reports) reporter.download(status_text, 0, {.received = 0, .total = download.total});

  const auto started = config.clock->monotonic_now();
  // Without this the first interval would be measured from the clock's zero point instead of the
  // start of the downloads.
  download.last_report = started;
  TRY(run_on_workers(verify.to_fetch.size(), config.max_workers,
                     [&](std::size_t, auto& next, auto count) {
                       return download_jobs_worker(download, next, count);
                     }));

  if (reports) {
    // A run that measures 0 s is rated over 0.001 s below, so the duration handed to transfer_rate
    // is never zero.
    const double elapsed = std::max(Seconds(config.clock->monotonic_now() - started).count(), 0.0);
    reporter.download(status_text, 100,
                      {.received = download.total,
                       .total = download.total,
                       .bytes_per_second = cloud::transfer_rate(static_cast<double>(download.total),
                                                            std::max(elapsed, kMinRateSeconds))});
  }
  return {};
}

}  // namespace bootstrap
