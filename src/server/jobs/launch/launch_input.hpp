#pragma once
// What one play starts with.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "server/jobs/launch/launch_plan.hpp"
#include "server/state/app_state.hpp"
#include "settings/settings.hpp"
#include "user_maps/map_entry.hpp"

namespace server {

// Built by the job from its request; the run owns it. The job's first
// steps fill in the game folder and what goes with it, unless the job
// already knows them.
struct LaunchInput {
  std::shared_ptr<AppState> state = nullptr;
  settings::Settings settings = {};  // copied when the request arrived
  std::string nickname = {};
  LaunchKind kind = LaunchKind::folder_map;
  std::string map_id = {};                              // a catalog map's id
  std::optional<user_maps::MapEntry> entry = {};        // a folder map's world
  std::filesystem::path game_dir = {};
  std::string profile = {};              // replaced by the version and skin steps
  std::optional<std::string> world = {}; // a folder of saves, for quick play
  std::string title = {};                // shown by the in-game presence
  std::optional<std::uint32_t> revision = {};  // the published build's, when known
};

}  // namespace server
