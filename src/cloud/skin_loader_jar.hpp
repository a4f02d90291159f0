#pragma once
// Finding CustomSkinLoader among a game's mods: the test of one entry of the
// `mods` folder and the walk over that folder's listing.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/open_folder.hpp"

namespace cloud {

// The entry's name as text (bytes that are not UTF-8 become U+FFFD), ASCII
// letters lower-cased.
std::string lowered_entry_name(const platform::FolderEntry& entry);

// An entry of `folder` that is a regular file (links followed) whose name
// holds "customskinloader" in any ASCII case and whose extension is "jar" in
// any ASCII case.
bool is_skin_loader_jar(const std::filesystem::path& folder, const platform::FolderEntry& entry);

// A test of one entry of a folder.
using FolderEntryTest =
    std::function<bool(const std::filesystem::path& folder, const platform::FolderEntry& entry)>;

// The first entry of the folder's listing, in listing order, that passes the
// test. A folder that cannot be listed has none; an entry that cannot be read
// is skipped and the listing goes on after it.
std::optional<platform::FolderEntry> first_folder_entry(const std::filesystem::path& folder,
                                                        const FolderEntryTest& test);

}  // namespace cloud
