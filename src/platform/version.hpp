#pragma once
// The launcher's own version, shown on its page and given to the game.

#include <string_view>

namespace platform {

inline constexpr std::string_view kLauncherVersion = "0.2.17";

}  // namespace platform
