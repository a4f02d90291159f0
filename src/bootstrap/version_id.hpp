#pragma once
// A version id as the launcher is asked for it: a plain Minecraft version, or
// a Minecraft version with Forge or the Fabric loader on top.

#include <string>
#include <string_view>

namespace bootstrap {

// The loader a version id asks for on top of Minecraft.
enum class VersionIdLoader { none, forge, fabric };

struct VersionIdParts {
  std::string minecraft_version;
  VersionIdLoader loader = VersionIdLoader::none;
  // The Forge version or the Fabric loader version (may be empty); empty for
  // a plain id.
  std::string loader_version;

  bool operator==(const VersionIdParts&) const = default;
};

// "-forge-" anywhere wins over the Fabric prefixes; "fabric-loader-" and
// "torvish-fabric-" need a '-' after the loader version, else the whole id
// is a plain Minecraft version. The parts are not tested here.
VersionIdParts split_version_id(std::string_view id);

}  // namespace bootstrap
