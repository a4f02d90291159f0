#pragma once
// The test every folder passes before the helper or the clean-up touches a
// file in it: a staging folder lies directly in the temporary folder.

#include <filesystem>

#include "platform/app_error.hpp"

namespace update {

// The folder's canonical path when that lies directly in the canonical
// `temp_folder` and its name is UTF-8 and begins with "torvish-release-".
// A link is judged by where it leads.
Result<std::filesystem::path> check_release_dir(const std::filesystem::path& folder,
                                                const std::filesystem::path& temp_folder);

}  // namespace update
