#pragma once
// Which CustomSkinLoader release of Modrinth's list a game gets: the
// compatible releases in the reply's order, the 14.28 line first, and one jar
// of the first release that has any.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "skin_install/modrinth_records.hpp"

namespace skin_install {

// A "release" listing exactly this Minecraft version and loader among its
// entries, with no required dependency.
bool is_compatible_release(const ModrinthVersion& version, std::string_view minecraft_version,
                           std::string_view loader);

// The sort key of the preferred release line: true sorts first.
bool skin_release_order(const ModrinthVersion& version);

// Keeps the compatible releases and puts the preferred line first, each part
// in the reply's order.
std::vector<ModrinthVersion> compatible_in_order(std::vector<ModrinthVersion> versions,
                                                 std::string_view minecraft_version,
                                                 std::string_view loader);

// The first release with a file whose URL ends in ".jar" decides: its last
// primary jar, else its last jar.
std::optional<ChosenFile> pick_loader_file(std::span<const ModrinthVersion> ordered);

}  // namespace skin_install
