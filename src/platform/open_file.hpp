#pragma once
// An open file owned by one value, for the places that hand a file to
// someone else (a child process's output, a ZIP reader) or stream into it.

#include <expected>
#include <filesystem>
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

  OpenFile(OpenFile&& other) noexcept;
  OpenFile& operator=(OpenFile&& other) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile();

  std::expected<void, std::error_code> write_all(std::string_view bytes) const;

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
