#pragma once
// The four counts of an unpacked game folder that the Installed record
// keeps. Only the direct entries of each folder are looked at; links are
// followed; a folder that cannot be listed counts 0 and an entry that cannot
// be read is skipped. None of them fails.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "pack/installed.hpp"

namespace pack {

// An entry of a saves folder is a world when its level.dat is a regular
// file (links followed).
bool is_world_folder(const std::filesystem::path& entry);

// Files (never folders) whose extension, the text after the last "." when
// that is not the first character, equals `extension` ignoring ASCII case.
std::uint64_t count_files_with_extension(std::string_view extension,
                                         const std::filesystem::path& folder);
// Jar files in mods.
std::uint64_t count_mods(const std::filesystem::path& mods);
// Worlds in saves.
std::uint64_t count_worlds(const std::filesystem::path& saves);
// Zip files, plus entries holding `marker` (a file or a folder); an entry
// that holds the marker counts once, whatever its name.
std::uint64_t count_packs(const std::filesystem::path& folder, std::string_view marker);

// mods, worlds, resourcepacks and shaderpacks of a game folder.
struct InstanceCounts {
  std::uint64_t mods = 0;
  std::uint64_t worlds = 0;
  std::uint64_t resourcepacks = 0;
  std::uint64_t shaderpacks = 0;
};
InstanceCounts count_game_folder(const std::filesystem::path& game);

}  // namespace pack
