#pragma once
// The Forge profile of a Minecraft version, made by the installer that the
// Forge Maven publishes for the pair of versions: the installer is fetched
// (or taken from the cache in installers/) and checked against the SHA-1
// published beside it, then run in client-install mode under the version's
// Java runtime. A marker beside the profile records a finished install.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "bootstrap/download_hosts.hpp"
#include "bootstrap/forge_installer_run.hpp"
#include "cloud/http_client.hpp"
#include "platform/app_error.hpp"
#include "platform/platform.hpp"

namespace bootstrap {

inline constexpr std::uint64_t kMaxForgeChecksumBytes = 256;
inline constexpr std::uint64_t kMaxForgeInstallerBytes = 32ull * 1024 * 1024;
inline constexpr char kForgeMarkerName[] = "torvish-forge-installed";

struct ForgeInstallConfig {
  // Must stay on an allowed download host.
  std::string maven_origin = std::string("https://") + std::string(kForgeMavenHost);
  ForgeRunTimes times;
};

// Returns "<minecraft>-forge-<forge>" once that profile loads. The Minecraft
// version and the runtime component were tested by the caller; the Forge
// version must be digits and dots. A marked install whose chain still loads
// returns at once, without the network or the runtime.
Result<std::string> install_forge(const cloud::HttpClient& client,
                                  const std::filesystem::path& minecraft,
                                  std::string_view minecraft_version,
                                  std::string_view forge_version, std::string_view java_component,
                                  const ForgeInstallConfig& config = {},
                                  const platform::Platform& system = platform::host());

}  // namespace bootstrap
