#pragma once
// The files a plain Minecraft version needs beside its JSON: the client jar,
// the libraries and natives its rules allow on this system, the log
// configuration, and the asset index with every object it lists.

#include <filesystem>
#include <string_view>
#include <vector>

#include "bootstrap/download_workers.hpp"
#include "cloud/http_client.hpp"
#include "platform/app_error.hpp"
#include "platform/platform.hpp"
#include "storage/json.hpp"

namespace bootstrap {

// The jobs in order: client jar, libraries (each artifact, then its natives),
// log configuration, asset objects by name (one job per distinct hash). The
// asset index itself is made to match its record on the way, as it must be
// read to list the objects.
Result<std::vector<DownloadJob>> version_file_jobs(const cloud::HttpClient& client,
                                                   const std::filesystem::path& minecraft,
                                                   std::string_view minecraft_version,
                                                   const storage::JsonValue& version,
                                                   const platform::Platform& system);

}  // namespace bootstrap
