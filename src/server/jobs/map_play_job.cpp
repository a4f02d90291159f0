/*
 * Takes a request to play one of the player's own worlds from its checks to the job thread.
 * start_map_launch finds the world, checks the version, saves the choice and passes a
 * self-contained request to start_job. On the job's thread run_map_play_job turns it into the
 * input of run_play, and map_copy_step later asks map_library_root where the world's copy belongs.
 */
#include "server/jobs/map_play_job.hpp"

#include <algorithm>
#include <utility>

#include "server/jobs/launch/launch_sequence.hpp"
#include "server/jobs/map_choices.hpp"
#include "user_maps/map_library.hpp"
#include "user_maps/map_listing.hpp"

namespace server {

std::optional<user_maps::MapEntry> find_map_by_id(std::vector<user_maps::MapEntry> entries,
                                                  const MapLaunch& launch) {
  const auto found = std::ranges::find(entries, launch.id, &user_maps::MapEntry::id);
  if (found == entries.end()) return std::nullopt;
  return std::move(*found);
}

std::filesystem::path map_library_root(const AppState& state, const user_maps::MapEntry& entry) {
  // Tested first so that a copy already in the data folder is used again instead of another being
  // made under base_dir.
  if (user_maps::map_copy_present(state.data_dir, entry)) return state.data_dir;
  return base_dir(state);
}

void run_map_play_job(MapPlayRequest request, const LaunchServices& services) {
  // Copied out now because the entry is moved into the input before the title is set. The input's
  // game_dir stays unset here; map_copy_step fills it.
  std::string title = request.entry.name;
  run_play(LaunchInput{.state = std::move(request.state),
                       .settings = std::move(request.settings),
                       .nickname = std::move(request.nickname),
                       .kind = LaunchKind::folder_map,
                       .entry = std::move(request.entry),
                       .profile = std::move(request.version),
                       .world = std::string(user_maps::kCopiedWorldName),
                       .title = std::move(title),
                       .revision = std::nullopt},
           services);
}

Status start_map_launch(const std::shared_ptr<AppState>& state, const std::string& nickname,
                        const MapLaunch& launch, std::optional<LaunchServices> services,
                        const ThreadStarter& start_thread) {
  user_maps::Preferences preferences = TRY(load_map_preferences(*state));
  if (!preferences.folder) return fail(kChooseMapFolderText);
  auto entry = find_map_by_id(TRY(user_maps::list_maps(*preferences.folder)), launch);
  if (!entry) return fail(kMapNotFoundText);

  settings::Settings settings = state->settings.copy();
  // Built from the same settings copy that the job receives, so a settings change in between
  // cannot separate the check from the launch.
  const auto versions = map_play_versions(*state, settings);
  if (std::ranges::find(versions, launch.version) == versions.end()) {
    return fail(kChooseInstalledVersionText);
  }
  preferences.version = launch.version;
  TRY(save_map_preferences(*state, preferences));

  if (!services) services = real_launch_services(*state);
  MapPlayRequest request{.entry = std::move(*entry),
                         .version = launch.version,
                         .settings = std::move(settings),
                         .nickname = nickname,
                         .state = state};
  // The job owns its request and services, since this function may return before the thread uses
  // them; the lambda is mutable so that it can move the request on.
  return start_job(
      state, ActivityState::starting, kPreparingMapText,
      [request = std::move(request), services = std::move(*services)]() mutable {
        run_map_play_job(std::move(request), services);
      },
      start_thread);
}

}  // namespace server
