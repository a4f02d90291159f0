/*
 * Answers which build is active and whether its game folder is really there, always through
 * `built_game_dir`, so every reader here applies the same test. `current_game_dir` builds on
 * `built_active_build`, and `existing_active_build` on `instance_missing`.
 */
#include "server/jobs/active_build_readers.hpp"

namespace server {

std::optional<BuiltBuild> built_active_build(const AppState& state) {
  // The disk is looked at on a copy, with no lock held.
  std::optional<pack::Installed> active = state.active_build.copy();
  if (!active) return std::nullopt;
  auto game_dir = built_game_dir(state, *active);
  if (!game_dir) return std::nullopt;
  return BuiltBuild{std::move(*active), std::move(*game_dir)};
}

std::optional<pack::Installed> existing_active_build(std::optional<pack::Installed> build,
                                                     const AppState& state) {
  // With no build the disk is not looked at, and the empty value passes through.
  if (build && instance_missing(state, *build)) return std::nullopt;
  return build;
}

bool instance_missing(const AppState& state, const pack::Installed& build) {
  return !built_game_dir(state, build);
}

std::filesystem::path current_game_dir(const AppState& state) {
  if (auto built = built_active_build(state)) return std::move(built->game_dir);
  return base_dir(state);
}

}  // namespace server
