#pragma once
// Starting an installed version as a running game, with its output in
// minecraft.log of the data folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/natives_folder.hpp"
#include "platform/app_error.hpp"
#include "platform/platform.hpp"
#include "platform/process.hpp"
#include "platform/system.hpp"
#include "settings/settings.hpp"

namespace game {

struct LaunchTarget {
  // The game's working folder; its parent receives the natives folder.
  std::filesystem::path game_directory;
  // The requested (last) profile of the version chain.
  std::string profile_id;
  // A world folder in the game directory's saves, offered for quick play.
  std::optional<std::string> world = {};
};

// A started game. Dropping it removes the natives folder and leaves the
// game running; the caller waits for it through `process()`.
class LaunchedGame {
 public:
  LaunchedGame(platform::ChildProcess process, NativesFolder natives)
      : natives_(std::move(natives)), process_(std::move(process)) {}

  platform::ChildProcess& process() { return process_; }
  const std::filesystem::path& natives_folder() const { return natives_.path(); }

 private:
  NativesFolder natives_;
  platform::ChildProcess process_;
};

inline constexpr std::string_view kGameLogName = "minecraft.log";

// Loads the chain of the target's profile, prepares the natives and the
// classpath, finds Java and starts the game in the target's folder with
// standard output and error in <data folder>/minecraft.log (emptied first).
// Every file must already be in place; nothing is downloaded.
Result<LaunchedGame> launch_game(
    const std::filesystem::path& data_folder, const LaunchTarget& target,
    const settings::Settings& settings, std::string_view nickname,
    const platform::Platform& system = platform::host(),
    const platform::Environment& environment = platform::process_environment());

}  // namespace game
