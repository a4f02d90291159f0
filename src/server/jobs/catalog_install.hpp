#pragma once
// Makes one catalog map's instance present at the build the site publishes,
// prepared for launching and holding the player's worlds.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/app_error.hpp"
#include "server/jobs/setup_services.hpp"
#include "server/state/activity.hpp"
#include "server/state/app_state.hpp"

namespace server {

// What a play needs to start the prepared instance.
struct PreparedInstance {
  std::filesystem::path game_dir;     // <instance folder>/game
  std::string profile;                // the version profile id to launch
  std::optional<std::uint32_t> revision;  // the published build's revision, if the site gives one
};

// Reuses, moves from the older layout, or downloads, unpacks and prepares the
// map's instance, reporting under `stage` (the caller has claimed the
// activity). `force` replaces an instance that is already there. The
// preparation installs through `setup` (none: the real services of `state`).
Result<PreparedInstance> install_catalog_build(const std::shared_ptr<AppState>& state,
                                               const std::string& map_id, ActivityState stage,
                                               bool force,
                                               std::optional<SetupServices> setup = std::nullopt);

}  // namespace server
