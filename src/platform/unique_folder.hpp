#pragma once
// A new folder of this user alone with a name nobody else has chosen, for a
// folder made in a place every user can write to.

#include <filesystem>
#include <string_view>

#include "platform/app_error.hpp"

namespace platform {

// Makes `parent`/`prefix` followed by six random letters or digits, mode
// 0700; a name that exists already is drawn again. Gives the folder's path.
Result<std::filesystem::path> create_unique_private_folder(const std::filesystem::path& parent,
                                                           std::string_view prefix);

}  // namespace platform
