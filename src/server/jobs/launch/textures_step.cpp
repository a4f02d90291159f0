// The player's own textures from the site. Without them the game still
// starts: the failure goes to the standard error stream only.
#include <iostream>

#include "server/jobs/launch/launch_run.hpp"
#include "server/jobs/launch/launch_texts.hpp"

namespace server {

Status textures_step(LaunchRun& run) {
  LaunchInput& input = run.input;
  const cloud::SiteClient* site = TRY(earlier_result(input.state->site, "the site client"));
  auto installed = run.services.install_textures(*site, input.game_dir, input.nickname);
  if (!installed) {
    std::ostream& out = run.services.diagnostics ? *run.services.diagnostics : std::cerr;
    out << kTexturesLinePrefix << installed.error().whole() << '\n' << std::flush;
  }
  return {};
}

}  // namespace server
