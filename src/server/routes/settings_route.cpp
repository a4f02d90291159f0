#include "server/routes/settings_route.hpp"

#include "server/routes/request_body.hpp"
#include "settings/validation.hpp"
#include "storage/json_store.hpp"

namespace server {

Status apply_settings_request(AppState& state, Request& request) {
  // The body is read before the settings lock is taken, so a client that
  // stalls in its body cannot hold up a job waiting for that lock.
  auto wanted = read_json_request<settings::Settings>(request);
  if (!wanted) return std::unexpected(std::move(wanted.error()));
  return state.settings.with([&](settings::Settings& current) -> Status {
    if (state.managed_dir) {
      wanted->archive = current.archive;
      wanted->minecraft = current.minecraft;
      wanted->java = current.java;
    }
    if (auto valid = settings::validate_settings(*wanted, state.max_memory); !valid) return valid;
    if (auto saved = storage::save_json_file(state.data_dir / settings::kSettingsFileName, *wanted);
        !saved) {
      return saved;
    }
    current = std::move(*wanted);
    return {};
  });
}

}  // namespace server
