// The active build, once its game folder has been built; its version is the
// profile and its name the title.
#include "server/jobs/active_build_readers.hpp"
#include "server/jobs/launch/launch_run.hpp"
#include "server/jobs/launch/launch_texts.hpp"

namespace server {

Status active_build_step(LaunchRun& run) {
  auto found = built_active_build(*run.input.state);
  if (!found) return fail(kInstallBuildFirstText);
  run.input.game_dir = std::move(found->game_dir);
  run.input.profile = found->build.build.version;
  run.input.title = found->build.build.name;
  return {};
}

}  // namespace server
