#pragma once
// Reading ZIP archives (stored and DEFLATE entries, CRC checked, ZIP64) over
// libzip. Errors carry the ZIP reader's own texts.
//
// One ZipArchive value is used by one thread at a time. Several threads read
// the same archive through values made by `another_reader`, which share the
// one open file: every read is positioned, none moves a shared offset.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/app_error.hpp"
#include "platform/open_file.hpp"

namespace platform {

struct ZipEntry {
  // As the reader decodes it: UTF-8 when the entry's language-encoding flag
  // says so (or a Unicode path field gives it), else code page 437.
  std::string name;
  std::uint64_t size = 0;  // declared uncompressed size
  // Made on Unix (host system 3) with non-zero external attributes whose
  // mode has both bits of 0xA000, the type of a symbolic link.
  bool is_symbolic_link = false;
};

// Why the data of an entry could not be read.
struct ZipReadError {
  enum class Stage {
    open,           // the entry cannot be opened (encrypted, unknown method, damaged header)
    data,           // reading or decompressing failed, or the CRC-32 differs
    size_mismatch,  // the data is longer or shorter than the declared size
    sink,           // the sink refused the bytes
  };
  Stage stage;
  AppError error;
};

class ZipArchive {
 public:
  // Takes over an open file and reads the archive's directory.
  static Result<ZipArchive> open(OpenFile file);

  ZipArchive(ZipArchive&&) noexcept;
  ZipArchive& operator=(ZipArchive&&) noexcept;
  ~ZipArchive();

  // A second reader of the same open file for another thread.
  Result<ZipArchive> another_reader() const;

  std::uint64_t entry_count() const;
  Result<ZipEntry> entry(std::uint64_t index) const;
  // The index of the first entry whose decoded name is exactly `name`.
  Result<std::uint64_t> find(std::string_view name) const;
  // Opens the entry for reading and closes it again, reading no data.
  Status check_opens(std::uint64_t index) const;

  // Hands the decompressed bytes of one entry to `sink` piece by piece; the
  // first error of the sink ends the reading. Data longer than the declared
  // size fails before the surplus reaches the sink; the CRC-32 and a shorter
  // length are checked once the data has been read to its end.
  std::expected<void, ZipReadError> read_entry_data(
      std::uint64_t index, const std::function<Status(std::string_view)>& sink) const;
  // As read_entry_data, with every failure as its error alone.
  Status read_entry(std::uint64_t index, const std::function<Status(std::string_view)>& sink) const;

 private:
  struct Handle;
  explicit ZipArchive(std::unique_ptr<Handle> handle);
  static Result<ZipArchive> open_shared(std::shared_ptr<const OpenFile> file);
  std::unique_ptr<Handle> handle_;
};

}  // namespace platform
