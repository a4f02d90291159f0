#pragma once
// Which steps a launch runs, chosen before it starts from what the target
// already has and what the launcher has. A catalog map's install has made
// its version and skin loader; an active build was unpacked with its version
// already in place, since it is only played without a managed folder.

#include <string_view>
#include <vector>

namespace server {

// What is played: a catalog map prepared by its install, the active build,
// or a library copy of a world of the player's map folder.
enum class LaunchKind { catalog_map, active_build, folder_map };

enum class LaunchStep {
  version,        // the version files (a folder map in the managed layout)
  skin_loader,    // CustomSkinLoader and the site's skin source (site, not a catalog map)
  textures,       // the player's site textures; a failure does not stop the launch
  start,          // the game process
  running,        // "Minecraft запущен"
  game_presence,  // the in-game presence, when the presence cell is set
  wait,           // until the game process ends
  idle_presence,  // the main-menu presence, when the in-game one was sent
  final_status,   // "done" or "error" by the exit
};

std::string_view launch_step_name(LaunchStep step);

struct LaunchConditions {
  LaunchKind kind = LaunchKind::catalog_map;
  bool managed_layout = false;  // the launcher has a managed folder
  bool site = false;            // a site client is configured
};

std::vector<LaunchStep> launch_steps(const LaunchConditions& conditions);

}  // namespace server
