#pragma once
// The Java classpath of one launch, built from the chain's libraries and the
// client jar, with the native libraries extracted on the way.

#include <filesystem>
#include <string>

#include "game/rules.hpp"
#include "game/version_chain.hpp"
#include "platform/app_error.hpp"
#include "platform/platform.hpp"

namespace game {

// The main class that puts the client jar on its module path itself.
inline constexpr std::string_view kBootstrapLauncherClass =
    "cpw.mods.bootstraplauncher.BootstrapLauncher";

// Walks the libraries from the requested profile to the root (the first
// version met of each library wins) that the chain's rules allow, checks
// every file is in place, extracts
// natives into `natives_folder` and returns the joined classpath in the
// system's path-list form. Downloads nothing.
Result<std::string> collect_classpath(const VersionChain& chain,
                                      const std::filesystem::path& minecraft,
                                      const std::filesystem::path& natives_folder,
                                      const platform::Platform& system, VersionRules& rules);

}  // namespace game
