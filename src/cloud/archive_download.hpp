#pragma once
// Downloads an archive the site has published into the cache folder
// `downloads` under a root folder, checked against the published size and
// SHA-256. A cached copy that matches is used without any request; a file in
// the cache is only ever replaced by a download that passed every check.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "cloud/download_progress.hpp"
#include "cloud/http_client.hpp"
#include "cloud/published.hpp"
#include "cloud/site_client.hpp"
#include "platform/app_error.hpp"
#include "platform/files.hpp"
#include "platform/system.hpp"

namespace cloud {

// The cache folder under the root, and the prefix of the temporary file in
// it that receives a transfer until the archive has passed its checks.
inline constexpr char kDownloadsFolderName[] = "downloads";
inline constexpr std::string_view kPartialDownloadPrefix = platform::kTempFilePrefix;

// Largest archive accepted: 12 GiB.
inline constexpr std::uint64_t kMaxArchiveBytes = 12ull * 1024 * 1024 * 1024;

// Receives the transfer's figures: first 0 of the total, then at most one
// report with a rate per 0.4 s while data arrives, and the total at the end.
using ArchiveReporter = std::function<void(const DownloadProgress&)>;

struct ArchiveRequest {
  const HttpClient& agent;  // the site's download client
  std::string_view origin;  // the site's effective origin
  std::string_view sha256;  // 64 lowercase hex digits
  std::uint64_t bytes;      // 1 to kMaxArchiveBytes
};

// The path of the checked archive, root/downloads/<sha256>.zip.
Result<std::filesystem::path> download_checked_archive(
    const ArchiveRequest& request, const std::filesystem::path& root, const ArchiveReporter& report,
    const platform::Clock& clock = platform::system_clock());

// The published archive from the site's effective origin through its
// download client (3600 seconds for the whole transfer).
Result<std::filesystem::path> download_published_archive(
    const SiteClient& site, const Published& published, const std::filesystem::path& root,
    const ArchiveReporter& report, const platform::Clock& clock = platform::system_clock());

}  // namespace cloud
