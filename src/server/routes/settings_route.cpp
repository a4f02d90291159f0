#include "server/routes/settings_route.hpp"

#include <mutex>

#include "server/routes/request_body.hpp"
#include "settings/validation.hpp"
#include "storage/json_store.hpp"

namespace server {

Status apply_settings_request(AppState& state, Request& request) {
  // The body is read before the settings lock is taken, so a client that
  // stalls in its body cannot hold up a job waiting for that lock.
  auto wanted = read_json_request<settings::Settings>(request);
  if (!wanted) return std::unexpected(std::move(wanted.error()));
  // The file is saved under the writer's lock alone: the status poll, which
  // copies the settings, never waits for the disk.
  std::lock_guard writer(state.settings_writer);
  if (state.managed_dir) {
    const settings::Settings current = state.settings.copy();
    wanted->archive = current.archive;
    wanted->minecraft = current.minecraft;
    wanted->java = current.java;
  }
  TRY(settings::validate_settings(*wanted, state.max_memory));
  TRY(storage::save_json_file(state.data_dir / settings::kSettingsFileName, *wanted));
  state.settings.with([&](settings::Settings& current) { current = std::move(*wanted); });
  return {};
}

}  // namespace server
