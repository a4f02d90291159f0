/*
 * Cuts an id into its parts by text search alone, trying the Forge mark before the Fabric
 * prefixes.
 */
#include "bootstrap/version_id.hpp"

#include <array>

#include "game/installed_versions.hpp"

namespace bootstrap {

namespace {

constexpr std::string_view kForgeMark = "-forge-";
constexpr std::array<std::string_view, 2> kFabricPrefixes = {"fabric-loader-",
                                                             game::kGeneratedFabricPrefix};

}  // namespace

VersionIdParts split_version_id(std::string_view id) {
  // "1.20.1-forge-47.2.0" gives Minecraft "1.20.1" and Forge "47.2.0".
  if (const auto mark = id.find(kForgeMark); mark != std::string_view::npos) {
    return {std::string(id.substr(0, mark)), VersionIdLoader::forge,
            std::string(id.substr(mark + kForgeMark.size()))};
  }
  for (std::string_view prefix : kFabricPrefixes) {
    if (!id.starts_with(prefix)) continue;
    const std::string_view rest = id.substr(prefix.size());
    // The first '-' ends the loader version, so later ones stay in the Minecraft version:
    // "0.15.7-1.21-pre1" gives "0.15.7" and "1.21-pre1".
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos) break;
    return {std::string(rest.substr(dash + 1)), VersionIdLoader::fabric,
            std::string(rest.substr(0, dash))};
  }
  return {std::string(id), VersionIdLoader::none, {}};
}

}  // namespace bootstrap
