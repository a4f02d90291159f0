#pragma once
// Mojang's metadata: a capped GET into memory, and one JSON file kept on disk
// and fetched again only when it no longer matches its record.

#include <cstdint>
#include <filesystem>
#include <string>

#include "bootstrap/file_fetch.hpp"
#include "bootstrap/mojang_records.hpp"
#include "storage/json.hpp"

namespace bootstrap {

inline constexpr std::uint64_t kMaxMetadataFileBytes = 32ull * 1024 * 1024;

// The whole body of a GET of an allowed URL, at most `cap` bytes; any status
// other than 200 is an error. A refused URL makes no request.
Result<std::string> fetch_checked(const HttpClient& client, const std::string& url,
                                  std::uint64_t cap);

// The parsed content of a JSON file that must exist.
Result<storage::JsonValue> read_json_file(const std::filesystem::path& path);

// Makes the file at `path` match `download`, keeping it when it already does,
// and gives its parsed content.
Result<storage::JsonValue> load_or_download_json(const HttpClient& client,
                                                 const std::filesystem::path& path,
                                                 const Download& download);

}  // namespace bootstrap
