/*
 * Copies a regular file between two descriptors, then gives the target its mode and times.
 * copy_contents asks the kernel to move the bytes and falls back to copy_by_reads when the kernel
 * cannot serve the pair. The metadata comes last, because writing would change the modification
 * time again. A failure midway leaves the partly written target in place.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/descriptor_io.hpp"
#include "platform/file_error.hpp"
#include "platform/regular_file_copy.hpp"

namespace platform {

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

using detail::Descriptor;

// The kernel's copy cannot serve this pair of files (another file system on
// an older kernel, a file system without support): the caller copies by hand.
bool kernel_copy_unavailable(int error) {
  return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
}

std::expected<void, std::error_code> copy_by_reads(int from, int to) {
  constexpr std::size_t kBufferSize = 1 << 20;
  const auto buffer = std::make_unique<char[]>(kBufferSize);
  for (;;) {
    const ssize_t got = ::read(from, buffer.get(), kBufferSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    if (got == 0) return {};
    if (auto put = detail::write_all_to(to, {buffer.get(), static_cast<std::size_t>(got)}); !put) {
      return std::unexpected(put.error());
    }
  }
}

std::expected<void, std::error_code> copy_contents(int from, int to, off_t size) {
  bool copied_any = false;
  for (;;) {
    // A large chunk keeps the calls few; the loop goes on until the end of
    // the file, which may have grown since it was measured.
    const std::size_t chunk = size > 0 ? static_cast<std::size_t>(size) : std::size_t{1} << 30;
    // Null offsets make the call use and advance both files' own positions, so each round
    // continues where the last one stopped.
    const ssize_t moved = ::copy_file_range(from, nullptr, to, nullptr, chunk, 0);
    if (moved < 0) {
      if (errno == EINTR) continue;
      // The fallback is taken only before any byte has moved; the same error later is reported as
      // a failure.
      if (!copied_any && kernel_copy_unavailable(errno)) return copy_by_reads(from, to);
      return std::unexpected(last_error());
    }
    if (moved == 0) return {};
    copied_any = true;
  }
}

}  // namespace

Status copy_regular_file(const OpenedEntry& source, const OpenFolder& target,
                         const std::string& name) {
  if (source.kind() != EntryKind::regular_file) {
    return std::unexpected(
        file_error(source.path(), std::make_error_code(std::errc::not_supported)));
  }
  struct stat info {};
  if (::fstat(source.descriptor(), &info) != 0) {
    return std::unexpected(file_error_from_errno(source.path(), errno));
  }
  const std::filesystem::path to = target.path() / name;
  // Set-id and sticky bits are not carried over: 04755 becomes 0755.
  const mode_t mode = info.st_mode & 0777;
  // A source of 0444 is created with 0644 at most, so its owner can write it; the fchmod below
  // sets 0444.
  Descriptor output(::openat(target.descriptor(), name.c_str(),
                             O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                             mode | S_IWUSR));
  if (output.get() < 0) return std::unexpected(file_error_from_errno(to, errno));
  if (auto copied = copy_contents(source.descriptor(), output.get(), info.st_size); !copied) {
    return std::unexpected(file_error(source.path(), copied.error()));
  }
  const timespec times[2] = {info.st_atim, info.st_mtim};
  if (::fchmod(output.get(), mode) != 0 || ::futimens(output.get(), times) != 0) {
    return std::unexpected(file_error_from_errno(to, errno));
  }
  // Closed by hand because close can report a delayed write error, which a destructor has no way
  // to return.
  if (output.close() != 0) return std::unexpected(file_error_from_errno(to, errno));
  return {};
}

}  // namespace platform
