#pragma once
// Unpacking the native libraries of one natives jar into the launch's
// natives folder.

#include <filesystem>
#include <string>

#include "platform/app_error.hpp"
#include "platform/platform.hpp"

namespace game {

// The text that wraps the failure to open a natives jar.
std::string missing_native_library_error(const std::filesystem::path& jar);
// The text that wraps the ZIP reader's error on a natives jar.
std::string unreadable_natives_error(const std::filesystem::path& jar);

// Copies every entry whose file name ends with the system's native suffix
// into `natives_folder`, without the jar's sub-folders; a later file of the
// same name overwrites an earlier one. Folders, links and unsafe names are
// skipped. A jar that is not a readable ZIP fails naming the jar.
Status extract_natives(const std::filesystem::path& jar,
                       const std::filesystem::path& natives_folder,
                       const platform::Platform& system);

}  // namespace game
