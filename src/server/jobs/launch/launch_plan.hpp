#pragma once
// The plan of a play, chosen before it starts from what is played and what
// the launcher has: the job's own first steps that find the game folder,
// then the launch sequence that both play jobs share, from the version files
// to the game's end. A catalog map's install runs the catalog preparation
// (version, one-time settings, skin loader, skin source) inside it, so the
// launch leaves those out; an active build was unpacked with its version
// already in place, since it is only played without a managed folder.

#include <string>

#include "server/jobs/job_steps.hpp"

namespace server {

// What is played: a catalog map prepared by its install, the active build,
// or a library copy of a world of the player's map folder.
enum class LaunchKind { catalog_map, active_build, folder_map };

struct LaunchConditions {
  LaunchKind kind = LaunchKind::catalog_map;
  bool managed_layout = false;  // the launcher has a managed folder
  bool site = false;            // a site client is configured
  bool default_map = false;     // the catalog map is the default map
  // The game folder is known already: the launch sequence alone, without
  // the job's own first steps.
  bool sequence_only = false;
};

// Every step the play runs, in order, a step that runs another plan inside
// it followed by that plan's steps in brackets:
// "catalog_install[description skin_loader skin_loadlist ready_marker] world title textures start …".
std::string launch_plan_text(const LaunchConditions& conditions);

// One play in progress (launch_run.hpp).
struct LaunchRun;
using LaunchStep = JobStep<LaunchRun, LaunchConditions>;

// The steps of one play under `conditions`, in order.
JobPlan<LaunchRun, LaunchConditions> launch_plan(const LaunchConditions& conditions);

}  // namespace server
