/*
 * Wraps one POSIX file descriptor in an owning value. The three opening functions differ in their
 * flags and produce either an OpenFile or the errno of the failed open; the other methods work on
 * the descriptor held. Ownership moves through release, which leaves -1 behind, and the destructor
 * closes whatever is still held.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/descriptor_io.hpp"
#include "platform/open_file.hpp"

namespace platform {

namespace {

// Must directly follow the failed call, before errno can change. It yields the opening functions'
// result type, so methods with other results build their error in place.
std::expected<OpenFile, std::error_code> last_error() {
  return std::unexpected(std::error_code(errno, std::generic_category()));
}

}  // namespace

std::expected<OpenFile, std::error_code> OpenFile::open_for_reading(
    const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return last_error();
  return OpenFile(fd);
}

std::expected<OpenFile, std::error_code> OpenFile::create_or_truncate(
    const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return last_error();
  return OpenFile(fd);
}

std::expected<OpenFile, std::error_code> OpenFile::create_new(const std::filesystem::path& path) {
  // With O_CREAT, O_EXCL makes the check and the creation one step, so of two programs creating
  // the same path just one succeeds.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return last_error();
  return OpenFile(fd);
}

OpenFile::OpenFile(OpenFile&& other) noexcept : fd_(other.release()) {}

// Closes the file held so far, then takes the other's. Without the self check a value moved onto
// itself would end up holding a closed descriptor.
OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

OpenFile::~OpenFile() {
  if (fd_ >= 0) ::close(fd_);
}

// From here the caller must close the descriptor. A second call returns -1.
int OpenFile::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

std::expected<void, std::error_code> OpenFile::write_all(std::string_view bytes) const {
  return detail::write_all_to(fd_, bytes);
}

std::expected<std::size_t, std::error_code> OpenFile::read_at(std::uint64_t offset,
                                                                std::span<char> buffer) const {
  // Repeats a read that a signal cut short before any byte came. The count may be less than the
  // buffer's size, so a caller that needs it full must go on from offset plus count.
  for (;;) {
    const ssize_t got = ::pread(fd_, buffer.data(), buffer.size(), static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return std::unexpected(std::error_code(errno, std::generic_category()));
  }
}

std::expected<std::uint64_t, std::error_code> OpenFile::size() const {
  struct stat info {};
  // Asks the open descriptor, not the path, so the size is this file's even after a rename, and
  // the file position stays put.
  if (::fstat(fd_, &info) != 0) return std::unexpected(std::error_code(errno, std::generic_category()));
  return static_cast<std::uint64_t>(info.st_size);
}

std::expected<void, std::error_code> OpenFile::flush() const {
  // Waits for the device. It covers the file itself; the folder entry of a newly created file is
  // not included.
  if (::fsync(fd_) != 0) return std::unexpected(std::error_code(errno, std::generic_category()));
  return {};
}

}  // namespace platform
