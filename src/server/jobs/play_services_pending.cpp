// The build, map and play services that this launcher does not run: every
// action that would start a job or change the map folder answers that it is
// not available and changes nothing (the status record included); the checks
// report nothing installed.

#include "server/jobs/play_services.hpp"

namespace server {

namespace {

std::unexpected<AppError> not_available_yet() {
  return fail("Это действие пока недоступно в этой версии лаунчера.");
}

}  // namespace

Status start_game(const std::shared_ptr<AppState>&, const std::string&,
                  std::optional<std::string>) {
  return not_available_yet();
}

Status start_catalog_job(const std::shared_ptr<AppState>&, const CatalogMap&, CatalogAction) {
  return not_available_yet();
}

Status start_build_job(const std::shared_ptr<AppState>&, bool) { return not_available_yet(); }

Status start_map_launch(const std::shared_ptr<AppState>&, const std::string&, const MapLaunch&) {
  return not_available_yet();
}

Result<storage::JsonValue> save_map_folder(AppState&, const user_maps::MapFolder&) {
  return not_available_yet();
}

Result<storage::JsonValue> get_maps(AppState&) { return not_available_yet(); }

std::optional<pack::Installed> existing_active_build(std::optional<pack::Installed>,
                                                     const AppState&) {
  return std::nullopt;
}

bool instance_missing(const AppState&, const pack::Installed&) { return true; }

std::filesystem::path current_game_dir(const AppState& state) {
  return state.managed_dir.value_or(state.data_dir);
}

}  // namespace server
