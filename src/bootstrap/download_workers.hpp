#pragma once
// Makes a list of files complete on disk in two phases, each on a small pool
// of workers: every file is verified, then exactly the missing or wrong ones
// are downloaded, with progress and transfer rate.

#include <filesystem>
#include <string_view>
#include <vector>

#include "bootstrap/file_fetch.hpp"
#include "bootstrap/mojang_records.hpp"
#include "bootstrap/preparation_config.hpp"
#include "bootstrap/progress_reporter.hpp"

namespace bootstrap {

struct DownloadJob {
  std::filesystem::path path;  // absolute path of the target file
  Download download;
};

// The largest file the workers accept.
inline constexpr std::uint64_t kMaxGameFileBytes = 256ull * 1024 * 1024;

// Reports through `reporter.download` under `status_text`: 0 % before the
// first download, at most once per progress interval while downloading, and
// 100 % with the overall rate at the end, whenever there is something to fetch
// with a total above zero. A list that is already complete makes no request
// and no report. The first failure in start order is the result.
Status download_all(const HttpClient& client, const std::vector<DownloadJob>& jobs,
                    ProgressReporter& reporter, std::string_view status_text,
                    const PreparationConfig& config = {});

}  // namespace bootstrap
