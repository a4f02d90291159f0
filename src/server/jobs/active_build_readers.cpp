// The readers of the active build: a game folder counts only once it has
// been built (a real folder, not a link).
#include "platform/system.hpp"
#include "server/jobs/play_services.hpp"
#include "server/state/instance_folders.hpp"

namespace server {

std::optional<pack::Installed> existing_active_build(std::optional<pack::Installed> build,
                                                     const AppState& state) {
  if (build && instance_missing(state, *build)) return std::nullopt;
  return build;
}

bool instance_missing(const AppState& state, const pack::Installed& build) {
  return !platform::is_real_directory(resolve_game_path(state, build));
}

std::filesystem::path current_game_dir(const AppState& state) {
  if (const auto active = state.active_build.copy()) {
    auto game_dir = resolve_game_path(state, *active);
    if (platform::is_real_directory(game_dir)) return game_dir;
  }
  return base_dir(state);
}

}  // namespace server
