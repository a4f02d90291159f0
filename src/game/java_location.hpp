#pragma once
// Which Java executable starts the game.

#include <filesystem>
#include <string_view>

#include "game/version_chain.hpp"
#include "platform/app_error.hpp"
#include "platform/platform.hpp"
#include "platform/system.hpp"

namespace game {

// The Java home of one of Mojang's runtime components under the Minecraft
// folder: runtime/<component>/<platform key>/<component>.
std::filesystem::path java_home_path(const std::filesystem::path& minecraft,
                                     std::string_view component,
                                     const platform::Platform& system);

// The settings' `java` when it is an absolute path (it must be a file);
// otherwise that bare name in the runtime the version asks for, else in the
// first absolute folder of PATH that holds it.
Result<std::filesystem::path> find_java(
    const VersionChain& chain, const std::filesystem::path& minecraft,
    const std::filesystem::path& java, const platform::Platform& system = platform::host(),
    const platform::Environment& environment = platform::process_environment());

}  // namespace game
