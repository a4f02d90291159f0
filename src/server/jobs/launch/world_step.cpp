// A catalog map starts in its only world by quick play; with none or
// several the game starts without one.
#include "pack/instance_folders.hpp"
#include "platform/utf8_text.hpp"
#include "server/jobs/launch/launch_run.hpp"

namespace server {

Status world_step(LaunchRun& run) {
  const PreparedInstance* prepared = TRY(earlier_result(run.prepared, "the prepared instance"));
  if (auto world = pack::only_world_folder(prepared->game_dir / "saves")) {
    run.input.world = platform::path_text_lossy(world->filename());
  }
  return {};
}

}  // namespace server
