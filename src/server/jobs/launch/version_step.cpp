// The version files of an unprepared target in the managed layout; the
// profile to start may change (Forge, the generated Fabric profile).
#include "server/jobs/activity_reporter.hpp"
#include "server/jobs/launch/launch_run.hpp"

namespace server {

Status version_step(LaunchRun& run) {
  ActivityReporter reporter(run.input.state->activity, ActivityState::starting);
  run.input.profile = TRY(
      run.services.setup.install_version(run.input.settings.minecraft, run.input.profile, reporter));
  return {};
}

}  // namespace server
