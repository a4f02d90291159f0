#pragma once
// Whether a profile that was installed earlier can still be started from
// what is on disk.

#include <filesystem>
#include <string_view>

#include "game/installed_versions.hpp"

namespace skin_install {

// The ids of the generated Fabric profiles begin with this.
inline constexpr std::string_view kFabricProfilePrefix = game::kGeneratedFabricPrefix;

// True when the profile's chain loads and, for a generated Fabric profile,
// the profile lists libraries and every one of them is a file below
// libraries/ (links followed; their content is not checked). Never fails:
// any doubt reads as false.
bool runtime_profile_intact(const std::filesystem::path& minecraft, std::string_view profile_id);

}  // namespace skin_install
