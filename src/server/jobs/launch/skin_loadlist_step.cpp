// The site's skin source at the front of the skin loader's source list.
#include "server/jobs/launch/launch_run.hpp"

namespace server {

Status skin_loadlist_step(LaunchRun& run) {
  LaunchInput& input = run.input;
  const cloud::SiteClient* site = TRY(earlier_result(input.state->site, "the site client"));
  return run.services.setup.sync_skin_loadlist(*site, input.game_dir);
}

}  // namespace server
