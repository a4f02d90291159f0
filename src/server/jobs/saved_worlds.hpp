#pragma once
// The player's worlds of a catalog map across a replacement or a removal of
// its instance: the instance's saves folder moves out to the map's
// saved-worlds folder of that digest (one rename) and comes back into the
// next instance of the same digest, replacing the worlds that one shipped.
// A stashed copy is never overwritten.

#include <filesystem>

#include "platform/app_error.hpp"
#include "platform/file_operations.hpp"

namespace server {

// <instance>/game/saves → `saved_worlds`. Refused when the instance folder
// or its game folder is a link, or a saved copy exists. No saves folder is
// nothing to do.
Status stash_build_worlds(const platform::FileOperations& files,
                          const std::filesystem::path& instance,
                          const std::filesystem::path& saved_worlds);

// `saved_worlds` → <instance>/game/saves, the instance's own saves deleted.
// Without a saved copy nothing is touched or made.
Status restore_build_worlds(const platform::FileOperations& files,
                            const std::filesystem::path& instance,
                            const std::filesystem::path& saved_worlds);

}  // namespace server
