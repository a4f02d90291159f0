#pragma once
// Copying a world folder tree as it is, refusing what a copy cannot keep.

#include <filesystem>
#include <string_view>

#include "platform/app_error.hpp"

namespace user_maps {

// The name "session.lock" in any ASCII case: the running game's lock, left
// out at the top of a world.
bool is_session_lock(std::string_view name);

// Copies `source` into `target` (made with its parents), entry by entry in
// the system's order; the first failure ends the copy and what was copied
// stays for the caller to remove. Refused: a name that cannot be a file
// name, a link at any depth, and anything that is neither a folder nor a
// regular file (a pipe would block the copy for ever). At the top level a
// session.lock is skipped; deeper down it is copied.
Status copy_world_dir(const std::filesystem::path& source, const std::filesystem::path& target,
                      bool top_level);

}  // namespace user_maps
