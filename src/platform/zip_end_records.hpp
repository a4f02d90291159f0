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
// figures given are the most that any consistent one of them claims. It also
// reads on past the 16-bit count of an end record without ZIP64 while its
// directory holds more records (some zip tools store the count modulo
// 65,536); where such a directory has room for more than the caller's limit,
// its records are counted, none of them kept.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/app_error.hpp"
#include "platform/open_file.hpp"

namespace platform {

struct ZipDirectoryClaim {
  std::uint64_t entries = 0;  // counted no further than one past the limit
  std::uint64_t bytes = 0;    // of the central directory

  bool operator==(const ZipDirectoryClaim&) const = default;
};

// Reads `length` bytes at `offset` of the file; fewer only where it ends.
using ReadBytesAt = std::function<Result<std::string>(std::uint64_t offset, std::size_t length)>;

// Nothing when the file holds no consistent end record. `entry_limit` is
// the most entries the caller accepts.
Result<std::optional<ZipDirectoryClaim>> read_zip_end_records(std::uint64_t file_size,
                                                               std::uint64_t entry_limit,
                                                               const ReadBytesAt& read);

// The same over an open file.
Result<std::optional<ZipDirectoryClaim>> read_zip_end_records(const OpenFile& file,
                                                               std::uint64_t entry_limit);

}  // namespace platform
