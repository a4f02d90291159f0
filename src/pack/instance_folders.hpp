#pragma once
// Recognising instance folders without changing them: the test that a
// folder is a valid instance, the worlds of a saves folder, and the two
// tests behind a catalog map's update offer. Every test follows links; a
// path that cannot be examined is neither a file nor a folder. None fails.

#include <filesystem>
#include <optional>
#include <string_view>

#include "pack/installed.hpp"

namespace pack {

// The name of the empty file written last into a complete catalog instance.
inline constexpr char kCatalogReadyMarker[] = "catalog-ready";

// The record of a valid instance folder: its name is 64 lowercase hex
// digits, its game folder is a folder, and its build.json reads as a record
// whose id is that name. Nothing otherwise; the marker is not looked at.
std::optional<Installed> read_build_json(const std::filesystem::path& dir);

// The one world of a saves folder (an entry whose level.dat is a regular
// file); nothing when it holds none or several or cannot be listed.
// Unreadable entries are skipped.
std::optional<std::filesystem::path> only_world_folder(const std::filesystem::path& saves);

// Whether a folder is a valid instance of another archive than `sha256`
// that counts for the map: with the marker required, a complete one (its
// catalog-ready marker is a file); else one whose build name is `name`,
// byte for byte.
bool is_catalog_ready_instance(std::string_view sha256, bool marker_required, std::string_view name,
                               const std::filesystem::path& dir);

// Whether some entry of `root` passes is_catalog_ready_instance: with the
// marker, a complete instance of another digest in the map's own folder;
// without, an instance of the older layout that belongs to the map by name.
// Unreadable entries are skipped.
bool has_other_instance(std::string_view sha256, bool marker_required, std::string_view name,
                        const std::filesystem::path& root);

}  // namespace pack
