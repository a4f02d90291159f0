#pragma once
// Which versions of a Minecraft folder can be started, for the version choice
// of the map folder.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/open_folder.hpp"

namespace game {

// The ids of the generated Fabric profiles begin with this; they are never
// offered as a choice of their own.
inline constexpr std::string_view kGeneratedFabricPrefix = "torvish-fabric-";

// The chain loads, the nearest "mainClass" is text, the root profile has game
// arguments in either form, and the root's jar is a regular file. Every
// failure reads as false.
bool is_launchable_version(const std::filesystem::path& minecraft, std::string_view id);

// The filter of the listing, for one entry name of the versions folder (raw
// bytes): valid UTF-8, not a generated Fabric profile, and launchable.
bool installed_version_entry(const std::filesystem::path& minecraft, std::string_view name);

// The names of a listing of the versions folder that pass the filter; an
// entry that could not be read is skipped and the others still count.
std::vector<std::string> installed_version_names(const std::filesystem::path& minecraft,
                                                 const std::vector<platform::ListedEntry>& entries);

// Descending byte order, stable.
void sort_versions_descending(std::vector<std::string>& ids);

// The launchable versions, sorted descending; a versions folder that cannot
// be listed gives an empty list.
std::vector<std::string> list_installed_versions(const std::filesystem::path& minecraft);

}  // namespace game
