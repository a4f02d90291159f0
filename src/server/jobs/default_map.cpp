/*
 * Answers with the fixed default map, or none when there is no managed folder.
 */
#include "server/jobs/default_map.hpp"

namespace server {

std::string default_map_id() { return kDefaultMapId; }

std::optional<std::string> default_play_target(const AppState& state) {
  if (!state.managed_dir) return std::nullopt;
  return default_map_id();
}

}  // namespace server
