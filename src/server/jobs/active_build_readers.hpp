#pragma once
// The readers of the active build. Its game folder counts only once it has
// been built: a real folder, not a link (built_game_dir).

#include <filesystem>
#include <optional>

#include "pack/installed.hpp"
#include "server/state/app_state.hpp"

namespace server {

// The active build and its game folder.
struct BuiltBuild {
  pack::Installed build;
  std::filesystem::path game_dir;
};

// A copy of the active build with its game folder, when there is an active
// build and that folder has been built. The active-build lock is held for
// the copy only, never while the disk is looked at.
std::optional<BuiltBuild> built_active_build(const AppState& state);

// The build when its game folder has been built, else none.
std::optional<pack::Installed> existing_active_build(std::optional<pack::Installed> build,
                                                     const AppState& state);
// True when the build's game folder cannot be examined or is not a real folder.
bool instance_missing(const AppState& state, const pack::Installed& build);
// The active build's game folder when it has been built, else the base
// folder. Creates nothing.
std::filesystem::path current_game_dir(const AppState& state);

}  // namespace server
