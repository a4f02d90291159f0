#pragma once
// Pieces of replacing a file by a copy of another: the copy streamed into a
// temporary file, the permission bits it must carry, and flushing the folder
// that holds the renamed file.

#include <filesystem>

#include "platform/app_error.hpp"
#include "platform/files.hpp"

namespace platform {

// Appends the whole content of `source` (links followed) to `target`.
Status copy_file_into(const std::filesystem::path& source, TempFile& target);

// The permission bits of a file, links followed.
Result<unsigned> file_mode(const std::filesystem::path& path);

}  // namespace platform
