/*
 * Keeps archives in a cache folder under their SHA-256 and downloads one only when the cached file
 * does not match. A download runs through ArchiveSink: on_head opens a temporary file, on_data
 * writes and hashes each piece, and finish compares length and digest before the file takes its
 * cache name. A partial or wrong body therefore never replaces the cached archive.
 */
#include "cloud/archive_download.hpp"

#include <chrono>
#include <limits>
#include <optional>

#include "platform/digest.hpp"
#include "platform/files.hpp"
#include "platform/open_file.hpp"

namespace cloud {

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::milliseconds kReportInterval{400};

// Streams the body into a temporary file in the cache folder and the digest
// at once, refusing any byte past the published size.
class ArchiveSink final : public BodySink {
 public:
  // The request, reporter and clock are held by reference and must outlive the sink.
  ArchiveSink(const ArchiveRequest& request, fs::path folder, const ArchiveReporter& report,
              const platform::Clock& clock)
      : request_(request), folder_(std::move(folder)), report_(report), clock_(clock) {}

  // The temporary file is made only after a 200, so an error reply writes nothing. Timing starts
  // here too, which keeps the wait for the reply out of the first rate.
  Status on_head(const HttpHead& head) override {
    if (head.status != 200) return fail("Архив сборки пока недоступен.");
    temp_.emplace(TRY(
        platform::TempFile::create_in(folder_, platform::kPublicFileMode, kPartialDownloadPrefix)));
    last_sample_time_ = clock_.monotonic_now();
    return {};
  }

  Status on_data(std::string_view bytes) override {
    received_ += bytes.size();
    // Counted and tested before the write, so a body that is too long stops without its excess
    // reaching the disk.
    if (received_ > request_.bytes) return fail("Размер скачанной сборки отличается от описания.");
    TRY(temp_->write(bytes));
    digest_.update(bytes);

    // A clock reading earlier than the last sample counts as no time passed, not as a negative
    // interval.
    const auto elapsed = std::max(clock_.monotonic_now() - last_sample_time_,
                                  std::chrono::steady_clock::duration::zero());
    if (elapsed >= kReportInterval) {
      // The rate covers only the bytes since the last sample: 2,000,000 bytes over 0.5 s are
      // passed on, not the average of the whole download.
      report_({received_, request_.bytes,
               transfer_rate(static_cast<double>(received_ - last_sample_count_),
                             std::chrono::duration<double>(elapsed).count())});
      // The clock is read again so that time spent inside the reporter does not lower the next
      // rate.
      last_sample_time_ = clock_.monotonic_now();
      last_sample_count_ = received_;
    }
    return {};
  }

  // Moves a complete, matching body over the cache file.
  Status finish(const fs::path& cache_file) {
    // `temp_` is empty when no accepted head arrived. A body that ended early passes on_data, so
    // the exact length is tested here.
    if (!temp_ || received_ != request_.bytes || digest_.hex() != request_.sha256) {
      return fail("Скачанная сборка не прошла проверку контрольной суммы.");
    }
    // Flushed first, so that the content is written out before the file takes its final name.
    TRY(temp_->flush());
    TRY(temp_->commit(cache_file));
    return {};
  }

 private:
  const ArchiveRequest& request_;
  fs::path folder_;
  const ArchiveReporter& report_;
  const platform::Clock& clock_;
  std::optional<platform::TempFile> temp_;  // deleted on every failure
  platform::Hasher digest_{platform::DigestKind::sha256};
  std::uint64_t received_ = 0;
  std::uint64_t last_sample_count_ = 0;
  platform::MonotonicInstant last_sample_time_{};
};

// True when the cache already holds the archive. A file that cannot be
// opened counts as absent; one that opens but cannot be read is an error.
Result<bool> cache_matches(const fs::path& cache_file, const ArchiveRequest& request) {
  if (!platform::OpenFile::open_for_reading(cache_file)) return false;
  // An empty result, another length or another digest all mean no match, and the archive is
  // downloaded again.
  auto found = platform::digest_file(cache_file, platform::DigestKind::sha256, request.bytes);
  if (!found) return std::unexpected(found.error());
  return found->has_value() && (*found)->length == request.bytes && (*found)->hex == request.sha256;
}

}  // namespace

Result<fs::path> download_checked_archive(const ArchiveRequest& request, const fs::path& root,
                                          const ArchiveReporter& report,
                                          const platform::Clock& clock) {
  // The digest becomes the cache file name and part of the URL, so it is tested before either is
  // built.
  if (!platform::is_lowercase_hex(request.sha256, 64) || request.bytes == 0 ||
      request.bytes > kMaxArchiveBytes) {
    return fail("Сайт передал недопустимый размер или контрольную сумму сборки.");
  }
  const fs::path folder = root / kDownloadsFolderName;
  std::error_code error;
  // A folder that already exists is not an error here.
  fs::create_directories(folder, error);
  if (error) return std::unexpected(AppError::system(error));

  const fs::path cache_file = folder / (std::string(request.sha256) + ".zip");
  if (TRY(cache_matches(cache_file, request))) {
    // A cache hit still reports the full size, so the caller sees a finished download without any
    // request.
    report({request.bytes, request.bytes, std::nullopt});
    return cache_file;
  }

  report({0, request.bytes, std::nullopt});
  const std::string url =
      std::string(request.origin) + "/packs/" + std::string(request.sha256) + ".zip";
  ArchiveSink sink(request, folder, report, clock);
  const auto streamed = TRY_CONTEXT("Не удалось загрузить сборку с сайта.",
                                    request.agent.stream(HttpRequest::get(url), sink));
  // The stream call can succeed and still carry a failed body, which must end the download before
  // finish runs.
  TRY(streamed.body);
  TRY(sink.finish(cache_file));
  report({request.bytes, request.bytes, std::nullopt});
  return cache_file;
}

// Takes the agent and origin from the site client and the digest and size from the published
// record; the checks are those of download_checked_archive.
Result<fs::path> download_published_archive(const SiteClient& site, const Published& published,
                                            const fs::path& root, const ArchiveReporter& report,
                                            const platform::Clock& clock) {
  return download_checked_archive(
      {site.download_agent(), site.effective_origin(), published.sha256, published.bytes}, root,
      report, clock);
}

}  // namespace cloud
