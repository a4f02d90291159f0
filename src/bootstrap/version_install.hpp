#pragma once
// Makes one version id launchable from the Minecraft folder: the plain
// Minecraft version it names (JSON, client, libraries, natives, log
// configuration, assets), the Java runtime that version asks for, then Forge
// or the Fabric loader when the id names one. Every file is verified and
// fetched only when missing or wrong, so a repeated call over a complete
// folder costs only local checks.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "bootstrap/forge_install.hpp"
#include "bootstrap/preparation_config.hpp"
#include "bootstrap/progress_reporter.hpp"
#include "cloud/http_client.hpp"
#include "platform/app_error.hpp"
#include "skin_install/fabric_profile.hpp"

namespace bootstrap {

// Every request of one call shares one client with this limit per request.
inline constexpr std::uint64_t kVersionInstallTimeoutSeconds = 75;

struct VersionInstallConfig {
  cloud::HttpAgentConfig agent;
  PreparationConfig preparation;
  ForgeInstallConfig forge;
  skin_install::FabricConfig fabric;
};

// Returns the profile id to launch: the id itself for a plain or Forge id,
// the generated Fabric profile for both Fabric forms. Blocks until done.
Result<std::string> ensure_version_installed(const std::filesystem::path& minecraft,
                                             std::string_view version_id,
                                             ProgressReporter& reporter,
                                             const VersionInstallConfig& config = {});

}  // namespace bootstrap
