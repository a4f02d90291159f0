#pragma once
// A play run by its plan (launch_plan.hpp): the job's own first steps, then
// the launch sequence shared by the play jobs, the outcome left in the
// status record. Runs on the job's thread and returns when the game has
// ended or a step before its start has failed.

#include "server/jobs/launch/launch_input.hpp"
#include "server/jobs/launch/launch_services.hpp"

namespace server {

// The whole play of `input`: its first steps find the game folder.
void run_play(LaunchInput input, const LaunchServices& services);

// The launch sequence alone, for a game folder already in `input`.
void run_launch_sequence(LaunchInput input, const LaunchServices& services);

}  // namespace server
