#pragma once
// The launch of a prepared game folder, shared by the play jobs: the chosen
// steps in order, from the version files to the game's end, the outcome left
// in the status record. Runs on the job's thread and returns when the game
// has ended or a step before its start has failed.

#include "platform/app_error.hpp"
#include "server/jobs/launch/launch_input.hpp"
#include "server/state/activity_setters.hpp"

namespace server {

void run_launch_sequence(LaunchInput input, const LaunchServices& services);

// The ending of a job that fails before its game started: "error", the whole
// error chain, progress 0.
void end_with_error(SharedActivity& activity, const AppError& error);

}  // namespace server
