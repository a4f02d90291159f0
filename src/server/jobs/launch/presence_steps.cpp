// The Discord presence around a game: the map being played, then the main
// menu again. One reading of the presence cell decides both, so a cell set
// while the game runs does not send a lone main-menu value.
#include "discord/activities.hpp"
#include "server/jobs/launch/launch_run.hpp"

namespace server {

Status game_presence_step(LaunchRun& run) {
  const LaunchInput& input = run.input;
  run.presence_sent = input.state->presence.is_set();
  if (run.presence_sent) {
    discord::game_activity(input.state->presence, input.title, input.profile, input.revision);
  }
  return {};
}

Status idle_presence_step(LaunchRun& run) {
  // A presence thread that is gone is no reason to fail the launch.
  if (run.presence_sent) (void)run.input.state->presence.send(discord::idle_activity());
  return {};
}

}  // namespace server
