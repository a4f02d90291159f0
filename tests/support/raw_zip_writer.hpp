#pragma once
// Writes ZIP archives byte by byte, for the archives a ZIP library refuses to
// make: sizes and CRCs that lie, names in code page 437, entries of any host
// system, sizes that need ZIP64 without data to match, and more entries than
// the 16-bit count holds (with the ZIP64 end records).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct RawZipEntry {
  std::string name;       // the stored bytes of the name
  std::string data = {};  // uncompressed content
  bool deflate = false;   // store `data` DEFLATE-compressed instead of as it is
  // What the directory claims; by default the truth about `data`.
  std::optional<std::uint64_t> declared_size = std::nullopt;
  std::optional<std::uint32_t> crc = std::nullopt;
  bool utf8_name = true;  // the language-encoding flag
  std::uint8_t host_system = 0;  // 0 DOS, 3 Unix, 10 Windows NTFS
  std::uint32_t external_attributes = 0;
};

// The end of the archive: ZIP64 end records where the counts or offsets need
// them, or always a plain end record whose entry counts keep only their low
// 16 bits, as some zip tools write it.
enum class EndRecords { as_needed, wrapped_count };

void write_raw_zip(const std::filesystem::path& path, const std::vector<RawZipEntry>& entries,
                   EndRecords end = EndRecords::as_needed);

// The ZIP64 end record, its locator and the end record, written at `offset`
// of a file, for a directory of `entries` entries and `directory_size` bytes
// at `directory_offset`: 56, 20 and 22 bytes.
std::string zip64_end_records(std::uint64_t entries, std::uint64_t directory_size,
                              std::uint64_t directory_offset, std::uint64_t offset);

// The bytes of a raw archive, for tests that hash or cut them.
std::string raw_zip_bytes(const std::vector<RawZipEntry>& entries,
                          EndRecords end = EndRecords::as_needed);

}  // namespace test_support
