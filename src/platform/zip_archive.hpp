#pragma once
// Reading ZIP archives (stored and DEFLATE entries, CRC checked, ZIP64) over
// libzip. Errors carry the ZIP reader's own texts.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/app_error.hpp"
#include "platform/open_file.hpp"

namespace platform {

struct ZipEntry {
  std::string name;  // as stored, with "/" between folders
  std::uint64_t size = 0;
  // Made on Unix with the file type of a symbolic link in its mode.
  bool is_symbolic_link = false;
};

class ZipArchive {
 public:
  // Takes over an open file and reads the archive's directory.
  static Result<ZipArchive> open(OpenFile file);

  ZipArchive(ZipArchive&&) noexcept;
  ZipArchive& operator=(ZipArchive&&) noexcept;
  ~ZipArchive();

  std::uint64_t entry_count() const;
  Result<ZipEntry> entry(std::uint64_t index) const;
  // Hands the decompressed bytes of one entry to `sink` piece by piece; the
  // first error of the sink ends the reading and is returned.
  Status read_entry(std::uint64_t index, const std::function<Status(std::string_view)>& sink) const;

 private:
  struct Handle;
  explicit ZipArchive(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

}  // namespace platform
