#pragma once
// Copying a world folder tree as it is, refusing what a copy cannot keep.

#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/app_error.hpp"

namespace user_maps {

// The name "session.lock" in any ASCII case: the running game's lock, left
// out at the top of a world.
bool is_session_lock(std::string_view name);

// Called with each folder of the world once it is listed and before any of
// its entries is opened: the moment at which another program may change the
// world under a copy, taken by tests.
using ListedFolderHook = std::function<void(const std::filesystem::path& folder)>;

// Copies `source` into `target`, which must not exist yet (its parents are
// made), entry by entry in the system's order; the first failure ends the
// copy and what was copied stays for the caller to remove. The world is
// walked by descriptors: each entry is opened relative to its folder without
// following a link, and what was opened must still be what the listing
// said, so that nothing outside the world is ever read. Refused: a name that
// cannot be a file name, a link at any depth, and anything that is neither a
// folder nor a regular file (a pipe would block the copy for ever). Files
// and folders keep their permission bits; a folder stays open to its owner.
// At the top level a session.lock is skipped; deeper down it is copied.
Status copy_world_dir(const std::filesystem::path& source, const std::filesystem::path& target,
                      bool top_level, const ListedFolderHook& listed = {});

}  // namespace user_maps
