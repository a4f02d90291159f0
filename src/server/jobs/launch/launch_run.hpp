#pragma once
// One play in progress, as its steps see it, and the steps themselves (the
// plan's table in launch_plan.cpp names them). A step that fails stops the
// play; the steps from the start of the game on record the outcome instead
// and fail only when the plan lacks the step they follow.

#include <optional>

#include "game/launch.hpp"
#include "platform/app_error.hpp"
#include "platform/process.hpp"
#include "server/jobs/launch/launch_input.hpp"
#include "server/jobs/launch/launch_plan.hpp"
#include "server/jobs/launch/launch_services.hpp"

namespace server {

struct LaunchRun {
  LaunchInput input;
  const LaunchServices& services;
  // What a catalog map's install handed over.
  std::optional<PreparedInstance> prepared = std::nullopt;
  std::optional<game::LaunchedGame> game = std::nullopt;
  // Read once, when the in-game presence is due; the main-menu one follows it.
  bool presence_sent = false;
  std::optional<Result<platform::ExitStatus>> exit = std::nullopt;
};

// The job's own first steps.
Status catalog_install_step(LaunchRun& run);
Status world_step(LaunchRun& run);
Status title_step(LaunchRun& run);
Status active_build_step(LaunchRun& run);
Status map_copy_step(LaunchRun& run);
// The launch sequence.
Status version_step(LaunchRun& run);
Status skin_loader_step(LaunchRun& run);
Status skin_loadlist_step(LaunchRun& run);
Status textures_step(LaunchRun& run);
Status start_step(LaunchRun& run);
Status running_step(LaunchRun& run);
Status game_presence_step(LaunchRun& run);
Status wait_step(LaunchRun& run);
Status idle_presence_step(LaunchRun& run);
Status final_status_step(LaunchRun& run);

}  // namespace server
