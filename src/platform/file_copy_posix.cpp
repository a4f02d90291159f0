/*
 * Streams a file's content into a TempFile piece by piece and reads a file's mode bits.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/descriptor_io.hpp"
#include "platform/file_copy.hpp"

namespace platform {

using detail::Descriptor;

Status copy_file_into(const std::filesystem::path& source, TempFile& target) {
  const Descriptor input(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (input.get() < 0) return std::unexpected(AppError::from_errno(errno));
  static constexpr std::size_t kChunk = 1 << 16;
  auto buffer = std::make_unique_for_overwrite<char[]>(kChunk);
  for (;;) {
    const ssize_t got = ::read(input.get(), buffer.get(), kChunk);
    if (got < 0) {
      // A signal interrupted the read before it gave data, so repeating it loses nothing.
      if (errno == EINTR) continue;
      return std::unexpected(AppError::from_errno(errno));
    }
    if (got == 0) return {};
    // A failed write ends the copy at once, with the earlier pieces already in the target.
    TRY(target.write(std::string_view(buffer.get(), static_cast<std::size_t>(got))));
  }
}

Result<unsigned> file_mode(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::unexpected(AppError::from_errno(errno));
  // The mask drops the file type but keeps the set-id and sticky bits: 0100755 becomes 0755.
  return static_cast<unsigned>(info.st_mode & 07777);
}


}  // namespace platform
