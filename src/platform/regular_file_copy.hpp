#pragma once
// Copying one regular file as it is, with the system's in-kernel copy.

#include <string>

#include "platform/app_error.hpp"
#include "platform/open_folder.hpp"

namespace platform {

// Copies the regular file `source`, opened from its folder, to `name` in
// `target`, replacing a file already there (a link in its place is refused,
// not followed), with the source's permission bits and modification time.
// The bytes move inside the kernel where the file system allows it
// (copy_file_range), else by reads and writes; they never pass through the
// caller. A source of any other kind is refused.
Status copy_regular_file(const OpenedEntry& source, const OpenFolder& target,
                         const std::string& name);

}  // namespace platform
