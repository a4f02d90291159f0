#pragma once
// The names in a folder as the system lists them, for listings that must go
// on past an entry that cannot be read.

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

// One entry's name (raw bytes), or the error of reading it.
using FolderEntryName = std::expected<std::string, std::error_code>;

// Every name but "." and "..", in the system's order. An entry that cannot
// be read is its error in the list and the reading goes on after it; a second
// failure in a row ends the list, as the folder gives nothing more then. A
// folder that cannot be opened is the error.
std::expected<std::vector<FolderEntryName>, std::error_code> folder_entry_names(
    const std::filesystem::path& folder);

}  // namespace platform
