#pragma once
// The JVM and game argument lists of a launch, built from a version chain
// with every placeholder filled from the launch variables.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/rules.hpp"
#include "game/version_chain.hpp"
#include "platform/app_error.hpp"
#include "platform/platform.hpp"
#include "platform/version.hpp"

namespace re2 {
class RE2;
}

namespace game {

// Placeholder name → value; exactly the names make_launch_variables fills.
using LaunchVariables = std::map<std::string, std::string, std::less<>>;

// What the launch variables are made of.
struct LaunchVariableSources {
  std::string nickname;
  std::string profile_id;  // the requested profile, not the root
  std::filesystem::path game_directory;
  std::filesystem::path minecraft;
  std::string asset_index_id;
  std::filesystem::path natives_folder;
  std::string classpath;  // joined, in the system's path-list form
};

// The launcher's fixed identity towards the game.
inline constexpr std::string_view kLauncherName = "Torvish";
inline constexpr std::string_view kLauncherVersion = platform::kLauncherVersion;

LaunchVariables make_launch_variables(const LaunchVariableSources& sources,
                                      const platform::Platform& system);

// The name-based (version 3) UUID of "OfflinePlayer:<nickname>", as 32
// lowercase hex digits without hyphens.
std::string offline_uuid(std::string_view nickname);

// "${name}" with a name of one or more characters other than "}".
const re2::RE2& placeholder_pattern();

// Replaces every placeholder of `argument` by its variable. An unknown name
// fails before anything is replaced; inserted values are never scanned again.
Result<std::string> expand_templates(std::string_view argument, const re2::RE2& pattern,
                                     const LaunchVariables& variables);

// The expanded elements of the "arguments"."jvm" or "arguments"."game" arrays
// of the chain, root first, with elements the chain's rules exclude left out.
Result<std::vector<std::string>> collect_arguments(const VersionChain& chain,
                                                   std::string_view list_name,
                                                   const LaunchVariables& variables,
                                                   VersionRules& rules);

// The world, when one is given and some profile offers the quick-play argument.
std::optional<std::string> quick_play_world(const std::optional<std::string>& world,
                                            const VersionChain& chain);

struct LaunchArguments {
  std::vector<std::string> jvm;
  std::vector<std::string> game;
};

Result<LaunchArguments> build_launch_arguments(const VersionChain& chain,
                                               const LaunchVariables& variables,
                                               const std::filesystem::path& minecraft,
                                               const std::optional<std::string>& world,
                                               VersionRules& rules);

}  // namespace game
