#pragma once
// The map library: one game folder per world of the player's map folder,
// whose only world "world" is a copy made once and reused on every play.
//
//   <root>/map-library/<id>/game/saves/world   a complete copy
//   <root>/map-library/.map-XXXXXX             a copy being made

#include <filesystem>

#include "platform/app_error.hpp"
#include "platform/file_operations.hpp"
#include "user_maps/map_entry.hpp"
#include "user_maps/world_copy.hpp"

namespace user_maps {

inline constexpr char kLibraryFolderName[] = "map-library";
inline constexpr char kCopyingPrefix[] = ".map-";
inline constexpr char kCopiedWorldName[] = "world";

std::filesystem::path library_entry_dir(const std::filesystem::path& root, const MapEntry& entry);
// What the game is started in: the entry's "game" folder.
std::filesystem::path library_game_dir(const std::filesystem::path& root, const MapEntry& entry);

// True when `outer` is `inner` or one of its ancestors, compared component
// by component exactly. Both are canonical paths.
bool path_within(const std::filesystem::path& outer, const std::filesystem::path& inner);

// The entry's copy under `root` is complete: its world's level.dat is a
// regular file (links followed). Anything that cannot be examined is absent;
// nothing is created.
bool map_copy_present(const std::filesystem::path& root, const MapEntry& entry);

// The game folder of the entry's complete copy under `root`, made first when
// there is none. A present but incomplete entry stays refused until someone
// removes it. A world that is the library or holds it is refused. The copy
// is assembled under a temporary name, flushed to the storage device and
// renamed into place; on failure nothing new is left in the library.
// Copies left behind by an earlier run that ended mid-way are removed first.
// The library folder is made and the copy moved into place through `files`;
// `listed` sees each folder of the world as the copy lists it.
Result<std::filesystem::path> prepare_map_copy(
    const std::filesystem::path& root, const MapEntry& entry,
    const platform::FileOperations& files = platform::system_file_operations(),
    const ListedFolderHook& listed = {});

}  // namespace user_maps
