// What the in-game presence calls a catalog map: its build's name, or the
// map id when the instance's build.json cannot be read.
#include "pack/instance_folders.hpp"
#include "server/jobs/launch/launch_run.hpp"

namespace server {

Status title_step(LaunchRun& run) {
  const PreparedInstance* prepared = TRY(earlier_result(run.prepared, "the prepared instance"));
  const auto installed = pack::read_build_json(prepared->game_dir.parent_path());
  run.input.title = installed ? installed->build.name : run.input.map_id;
  return {};
}

}  // namespace server
