// A catalog map: its instance installed, reused or replaced and prepared,
// reporting under "starting".
#include "server/jobs/launch/launch_run.hpp"

namespace server {

Status catalog_install_step(LaunchRun& run) {
  LaunchInput& input = run.input;
  const PreparedInstance& prepared = run.prepared.emplace(TRY(
      run.services.install_catalog(input.state, input.map_id, ActivityState::starting,
                                   run.services.setup)));
  input.game_dir = prepared.game_dir;
  input.profile = prepared.profile;
  input.revision = prepared.revision;
  return {};
}

}  // namespace server
