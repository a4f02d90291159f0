// The map folder services that this launcher does not run yet: every action
// that would start such a job or change the map folder answers that it is not
// available and changes nothing (the status record included).

#include "server/jobs/play_services.hpp"

namespace server {

namespace {

std::unexpected<AppError> not_available_yet() {
  return fail("Это действие пока недоступно в этой версии лаунчера.");
}

}  // namespace

Status start_map_launch(const std::shared_ptr<AppState>&, const std::string&, const MapLaunch&) {
  return not_available_yet();
}

Result<storage::JsonValue> save_map_folder(AppState&, const user_maps::MapFolder&) {
  return not_available_yet();
}

Result<storage::JsonValue> get_maps(AppState&) { return not_available_yet(); }

}  // namespace server
