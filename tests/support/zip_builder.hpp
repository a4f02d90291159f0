#pragma once
// Builds small ZIP archives for tests: stored or deflated entries, folders,
// and Unix symbolic links.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct ZipItem {
  std::string name;
  std::string bytes = {};
  // A Unix mode in the external attributes (0120777 marks a symbolic link);
  // 0 leaves the archive's default.
  std::uint32_t unix_mode = 0;
  bool deflate = true;
};

// Writes the archive to `path` (its folders are created); throws on failure.
void write_zip(const std::filesystem::path& path, const std::vector<ZipItem>& items);
// The bytes of such an archive.
std::string zip_bytes(const std::vector<ZipItem>& items);

}  // namespace test_support
