#pragma once
// Finding CustomSkinLoader among a game's mods: the test of one entry of the
// `mods` folder and the walk over that folder's listing.

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

namespace cloud {

// One entry of a folder listing, or the error met while reading it.
using FolderEntry = std::expected<std::filesystem::directory_entry, std::error_code>;

// The entry's file name as text (bytes that are not UTF-8 become U+FFFD),
// ASCII letters lower-cased.
std::string lowered_entry_name(const std::filesystem::directory_entry& entry);

// A regular file (links followed) whose name holds "customskinloader" in any
// ASCII case and whose extension is "jar" in any ASCII case.
bool is_skin_loader_jar(const FolderEntry& entry);

// The first entry of the folder's listing, in listing order, that passes the
// test. A folder that cannot be listed has none; an entry that cannot be read
// is skipped and the listing goes on after it.
std::optional<std::filesystem::directory_entry> first_folder_entry(
    const std::filesystem::path& folder, const std::function<bool(const FolderEntry&)>& test);

}  // namespace cloud
