#pragma once
// The map play job: a world of the player's own map folder played from its
// library copy, with the Minecraft version the player chose.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app_error.hpp"
#include "server/jobs/desktop_requests.hpp"
#include "server/jobs/job_starter.hpp"
#include "server/jobs/launch/launch_services.hpp"
#include "server/state/app_state.hpp"
#include "settings/settings.hpp"
#include "user_maps/map_entry.hpp"

namespace server {

inline constexpr char kPreparingMapText[] = "Подготавливаем карту";
inline constexpr char kChooseMapFolderText[] = "Выберите папку с картами.";
inline constexpr char kMapNotFoundText[] = "Карта не найдена в выбранной папке.";
inline constexpr char kChooseInstalledVersionText[] = "Выберите установленную версию Minecraft.";

// Built when the request arrives; the job thread owns it.
struct MapPlayRequest {
  user_maps::MapEntry entry = {};
  std::string version = {};
  settings::Settings settings = {};  // copied when the request arrived
  std::string nickname = {};
  std::shared_ptr<AppState> state = nullptr;
};

// The first entry whose id equals the request's byte for byte.
std::optional<user_maps::MapEntry> find_map_by_id(std::vector<user_maps::MapEntry> entries,
                                                  const MapLaunch& launch);

// Where the entry's library copy lives: the data folder while a complete copy
// is there (made by an earlier layout), else the managed folder when there is
// one, else the data folder.
std::filesystem::path map_library_root(const AppState& state, const user_maps::MapEntry& entry);

// The body of the job thread: the library copy, then the launch with the
// world "world", the entry's name as title and no revision.
void run_map_play_job(MapPlayRequest request, const LaunchServices& services);

// Checks the request against the map folder and the versions, stores the
// chosen version in maps.json (also when the claim is then refused), claims
// the activity ("starting") and runs the job with `services` (none: the real
// ones of `state`) on a thread from `start_thread`.
Status start_map_launch(const std::shared_ptr<AppState>& state, const std::string& nickname,
                        const MapLaunch& launch,
                        std::optional<LaunchServices> services = std::nullopt,
                        const ThreadStarter& start_thread = platform::start_detached_thread);

}  // namespace server
