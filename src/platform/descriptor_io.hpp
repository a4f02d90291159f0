#pragma once
// A POSIX descriptor owned by one value, and whole writes to a descriptor,
// shared by the file types of this folder.

#include <expected>
#include <string_view>
#include <system_error>

namespace platform::detail {

// Closed when the value is dropped, unless closed before.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&&) = delete;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor();
  int get() const { return fd_; }
  // Closes now, for a caller that needs to know whether the close worked
  // (some file systems report the last writes' failure only here).
  int close();

 private:
  int fd_;
};

// Writes every byte, going on after short writes and interrupted calls.
std::expected<void, std::error_code> write_all_to(int fd, std::string_view bytes);

}  // namespace platform::detail
