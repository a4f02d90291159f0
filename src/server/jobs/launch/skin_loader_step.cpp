// CustomSkinLoader in an unprepared game folder; the profile to start may
// change to the one the mod needs.
#include "server/jobs/launch/launch_run.hpp"
#include "server/jobs/launch/launch_texts.hpp"

namespace server {

Status skin_loader_step(LaunchRun& run) {
  LaunchInput& input = run.input;
  set_activity(input.state->activity, ActivityState::starting, kCheckingSkinsText, 0);
  input.profile = TRY(run.services.setup.install_skin_loader(input.settings.minecraft,
                                                             input.game_dir, input.profile));
  return {};
}

}  // namespace server
