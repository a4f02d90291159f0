#pragma once
// Single files whose SHA-512 is known in advance: the test of a file on disk
// against such a digest, and the download that places a file only after its
// size and digest have been checked.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/http_client.hpp"
#include "platform/app_error.hpp"

namespace skin_install {

// Neither operation handles files above this size.
inline constexpr std::uint64_t kMaxVerifiedFileBytes = 32ull * 1024 * 1024;

// True when the file holds content whose SHA-512 equals `expected_sha512`
// (hex digits, either case). No file, a file above kMaxVerifiedFileBytes
// (not read) or an expected text of another length gives false.
Result<bool> file_sha512_matches(const std::filesystem::path& path,
                                 std::string_view expected_sha512);

// Places the file at `url` at `target` only after its size (when one is
// expected) and its SHA-512 have been checked; does nothing when the target
// already matches. The URL is the caller's to check.
Status download_verified(const cloud::HttpClient& client, const std::string& url,
                         const std::filesystem::path& target, std::string_view expected_sha512,
                         std::optional<std::uint64_t> expected_size);

}  // namespace skin_install
