#pragma once
// Copying one regular file as it is, with the system's in-kernel copy.

#include <expected>
#include <filesystem>
#include <system_error>

namespace platform {

// Copies the regular file `from` to `to`, replacing a file already there,
// with the source's permission bits and modification time. The bytes move
// inside the kernel where the file system allows it (copy_file_range), else
// by reads and writes; they never pass through the caller. A source that is
// a link or anything other than a regular file is refused without being
// opened for reading in a way that could wait (a pipe would block for ever).
std::expected<void, std::error_code> copy_regular_file(const std::filesystem::path& from,
                                                       const std::filesystem::path& to);

}  // namespace platform
