#pragma once
// The settings a launcher starts with when it has none saved.

#include <filesystem>
#include <optional>

#include "platform/platform.hpp"
#include "platform/system.hpp"
#include "settings/settings.hpp"

namespace settings {

inline constexpr std::uint32_t kDefaultMemoryMb = 4096;
// The build archive beside the launcher, and the older name it may still have.
inline constexpr char kArchiveFileName[] = "harbor-pack.zip";
inline constexpr char kOlderArchiveFileName[] = "corvantis-pack.zip";

// Looks at the environment and at the files beside the launcher (the running
// executable unless `launcher` is given); changes nothing and never fails.
Settings default_settings(
    const platform::Environment& environment = platform::process_environment(),
    const platform::Platform& system = platform::host(),
    const std::optional<std::filesystem::path>& launcher = platform::current_executable_path());

}  // namespace settings
