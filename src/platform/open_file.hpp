#pragma once
// An open file owned by one value, for the places that hand a file to
// someone else (a child process's output, a ZIP reader) or stream into it.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

namespace platform {

class OpenFile {
 public:
  // Opens an existing file for reading.
  static std::expected<OpenFile, std::error_code> open_for_reading(
      const std::filesystem::path& path);
  // Opens a file for writing, creating it (mode 0644 before the umask) or
  // emptying it when it exists.
  static std::expected<OpenFile, std::error_code> create_or_truncate(
      const std::filesystem::path& path);
  // Creates a new file for writing (mode 0644 before the umask); fails when
  // anything, a link included, is already at the path.
  static std::expected<OpenFile, std::error_code> create_new(const std::filesystem::path& path);

  OpenFile(OpenFile&& other) noexcept;
  OpenFile& operator=(OpenFile&& other) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile();

  std::expected<void, std::error_code> write_all(std::string_view bytes) const;
  // Reads up to `buffer.size()` bytes at `offset` without moving the file's
  // position, so several threads may read one file at once. 0 is its end.
  std::expected<std::size_t, std::error_code> read_at(std::uint64_t offset,
                                                      std::span<char> buffer) const;
  std::expected<std::uint64_t, std::error_code> size() const;
  // Flushes the file's contents to the storage device.
  std::expected<void, std::error_code> flush() const;

  // The system's descriptor, still owned by this value. Every descriptor is
  // opened close-on-exec, so a child process never inherits it by accident.
  int descriptor() const { return fd_; }
  // Gives the descriptor away; this value no longer closes it.
  int release();

 private:
  explicit OpenFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace platform
