#include "pack/instance_counts.hpp"

#include <system_error>

#include "platform/open_folder.hpp"
#include "platform/system.hpp"
#include "storage/ascii_case.hpp"

namespace pack {

namespace fs = std::filesystem;

namespace {

// Calls `counts` for each readable direct entry and adds up its answers.
template <class Test>
std::uint64_t count_entries(const fs::path& folder, Test&& counts) {
  std::uint64_t total = 0;
  for (const platform::FolderEntry& entry : platform::readable_folder_entries(folder)) {
    if (counts(folder / entry.name)) ++total;
  }
  return total;
}

bool has_extension(const fs::path& entry, std::string_view extension) {
  const std::string name = entry.filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  return storage::ascii_lowercase(std::string_view(name).substr(dot + 1)) ==
         storage::ascii_lowercase(extension);
}

bool is_file_with_extension(const fs::path& entry, std::string_view extension) {
  return has_extension(entry, extension) && platform::is_regular_file_following_links(entry);
}

bool exists_following_links(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::status(path, error));
}

}  // namespace

bool is_world_folder(const fs::path& entry) {
  return platform::is_regular_file_following_links(entry / "level.dat");
}

std::uint64_t count_files_with_extension(std::string_view extension, const fs::path& folder) {
  return count_entries(folder,
                       [&](const fs::path& entry) { return is_file_with_extension(entry, extension); });
}

std::uint64_t count_mods(const fs::path& mods) { return count_files_with_extension("jar", mods); }

std::uint64_t count_worlds(const fs::path& saves) { return count_entries(saves, is_world_folder); }

std::uint64_t count_packs(const fs::path& folder, std::string_view marker) {
  return count_entries(folder, [&](const fs::path& entry) {
    return exists_following_links(entry / marker) || is_file_with_extension(entry, "zip");
  });
}

InstanceCounts count_game_folder(const fs::path& game) {
  return {
      .mods = count_mods(game / "mods"),
      .worlds = count_worlds(game / "saves"),
      .resourcepacks = count_packs(game / "resourcepacks", "pack.mcmeta"),
      .shaderpacks = count_packs(game / "shaderpacks", "shaders"),
  };
}

}  // namespace pack
