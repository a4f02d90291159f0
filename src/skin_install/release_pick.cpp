/*
 * Filters the version list, moves the preferred line to the front and takes one jar from the first
 * release that has any. Nothing here does I/O; pick_loader_file relies on its caller for the
 * filtering and the order.
 */
#include "skin_install/release_pick.hpp"

#include <algorithm>

namespace skin_install {

namespace {

// The hyphen ends the line's number: "14.28-x" belongs to it, "14.28.1-x" does not.
constexpr std::string_view kPreferredLine = "14.28-";

bool lists(const std::vector<std::string>& entries, std::string_view wanted) {
  // Whole entries are compared, so "1.20" does not match "1.20.1".
  return std::ranges::find(entries, wanted) != entries.end();
}

bool is_jar(const ReleaseFile& file) { return file.url.ends_with(".jar"); }

}  // namespace

bool is_compatible_release(const ModrinthVersion& version, std::string_view minecraft_version,
                           std::string_view loader) {
  return version.version_type == "release" && lists(version.game_versions, minecraft_version) &&
         lists(version.loaders, loader) &&
         std::ranges::none_of(version.dependencies, [](const Dependency& dependency) {
           return dependency.dependency_type == "required";
         });
}

bool skin_release_order(const ModrinthVersion& version) {
  return version.version_number.starts_with(kPreferredLine);
}

std::vector<ModrinthVersion> compatible_in_order(std::vector<ModrinthVersion> versions,
                                                 std::string_view minecraft_version,
                                                 std::string_view loader) {
  std::erase_if(versions, [&](const ModrinthVersion& version) {
    return !is_compatible_release(version, minecraft_version, loader);
  });
  // Must be the stable variant to keep the reply's order: 15.0, 14.28-b, 14.27, 14.28-a becomes
  // 14.28-b, 14.28-a, 15.0, 14.27.
  std::ranges::stable_partition(versions, skin_release_order);
  return versions;
}

std::optional<ChosenFile> pick_loader_file(std::span<const ModrinthVersion> ordered) {
  for (const ModrinthVersion& version : ordered) {
    const ReleaseFile* picked = nullptr;
    for (const ReleaseFile& file : version.files) {
      if (!is_jar(file)) continue;
      // A later jar replaces the pick unless it would displace a primary one with a non-primary:
      // of a (primary), b, c (primary), a is taken, b skipped and c wins.
      if (file.primary || picked == nullptr || !picked->primary) picked = &file;
    }
    if (picked != nullptr) {
      return ChosenFile{.url = picked->url, .size = picked->size, .sha512 = picked->hashes.sha512};
    }
  }
  return std::nullopt;
}

}  // namespace skin_install
