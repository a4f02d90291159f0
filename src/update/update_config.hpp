#pragma once
// What the self-update works with: the site, the system's facts, the update
// public key, its folders, deadlines and intervals. The defaults are the
// shipped values; nothing at run time changes them in the shipped launcher.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "cloud/http_client.hpp"
#include "cloud/site_client.hpp"
#include "platform/platform.hpp"
#include "platform/system.hpp"
#include "update/release_signature.hpp"

namespace update {

struct UpdateConfig {
  // The built-in origin; the release check never uses the fallback origin.
  std::string origin{cloud::kBuiltInSiteOrigin};
  platform::Platform platform = platform::host();
  std::string public_key{kBuiltInUpdatePublicKey};
  std::uint64_t manifest_timeout_seconds = 5;
  std::uint64_t download_timeout_seconds = 90;
  cloud::HttpAgentConfig http;  // tests only

  // The running launcher's executable file; empty: the one the system reports.
  std::filesystem::path own_executable;
  // The system's temporary folder; empty: the one TMPDIR names, else /tmp.
  std::filesystem::path temp_folder;

  // How long the launcher waits for the helper's confirmation, and how often it looks.
  std::chrono::milliseconds helper_deadline{4000};
  std::chrono::milliseconds helper_poll{40};
  // How long the helper waits for the launcher to end.
  std::chrono::milliseconds launcher_exit_wait{30000};
  // The clean-up's passes over a staging folder the helper may still run from.
  int cleanup_passes = 20;
  std::chrono::milliseconds cleanup_pause{50};
  const platform::Clock* clock = &platform::system_clock();
};

// The configured executable, or the system's answer for this process.
Result<std::filesystem::path> own_executable(const UpdateConfig& config);
std::filesystem::path temp_folder(const UpdateConfig& config);

}  // namespace update
