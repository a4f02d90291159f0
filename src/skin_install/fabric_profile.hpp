#pragma once
// Minecraft under the Fabric loader without running Fabric's installer: the
// loader's launcher profile is fetched from the Fabric metadata service,
// checked for exactly the expected shape, its libraries fetched from the
// Fabric Maven with a SHA-512 check, and the profile kept as a version of its
// own ("torvish-fabric-<loader>-<minecraft>") that inherits from the plain
// Minecraft version.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/http_client.hpp"
#include "platform/app_error.hpp"
#include "skin_install/runtime_profile.hpp"

namespace skin_install {

inline constexpr std::size_t kMaxFabricReplyBytes = 1024 * 1024;
inline constexpr std::size_t kMaxFabricChecksumBytes = 256;
// A profile names at least one and fewer than this many libraries.
inline constexpr std::size_t kFabricLibraryLimit = 50;

struct FabricConfig {
  std::string metadata_host = "meta.fabricmc.net";
  std::string maven_host = "maven.fabricmc.net";
};

// "torvish-fabric-<loader version>-<minecraft version>".
std::string fabric_profile_id(std::string_view loader_version, std::string_view minecraft_version);

// Makes the generated Fabric profile for `minecraft_version` (already a valid
// version id) complete in the Minecraft folder and returns its id. Without a
// loader version the first stable loader the service lists is taken. The
// profile file is written anew, and only after every library is in place.
Result<std::string> install_fabric_loader(const cloud::HttpClient& client,
                                          const std::filesystem::path& minecraft,
                                          std::string_view minecraft_version,
                                          std::optional<std::string_view> loader_version,
                                          const FabricConfig& config = {});

}  // namespace skin_install
