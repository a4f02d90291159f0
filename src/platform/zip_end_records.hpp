#pragma once
// The end records of a ZIP file (the end of central directory record, and
// the ZIP64 locator and end record before it), read before a ZIP reader
// reads the directory they point to: how many entries that directory holds
// and how many bytes it takes. The reader allocates for the entries an end
// record claims and reads the whole directory before anyone can look at its
// count, so a caller refuses a hostile count here, at the cost of one small
// read.
//
// libzip tries every end record it finds near the end of the file, so the
// figures given are the most that any consistent one of them claims.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/app_error.hpp"
#include "platform/open_file.hpp"

namespace platform {

struct ZipDirectoryClaim {
  std::uint64_t entries = 0;
  std::uint64_t bytes = 0;  // of the central directory

  bool operator==(const ZipDirectoryClaim&) const = default;
};

// Reads `length` bytes at `offset` of the file; fewer only where it ends.
using ReadBytesAt = std::function<Result<std::string>(std::uint64_t offset, std::size_t length)>;

// Nothing when the file holds no consistent end record.
Result<std::optional<ZipDirectoryClaim>> read_zip_end_records(std::uint64_t file_size,
                                                               const ReadBytesAt& read);

// The same over an open file.
Result<std::optional<ZipDirectoryClaim>> read_zip_end_records(const OpenFile& file);

}  // namespace platform
