#include "server/routes/status_reply.hpp"

#include "platform/system.hpp"
#include "server/jobs/active_build_readers.hpp"

namespace server {

namespace {

// Outside the managed layout a default path may not be valid Unicode; the
// page then sees no settings rather than no reply.
storage::JsonValue settings_member(const settings::Settings& settings) {
  auto value = settings::settings_to_value(settings);
  return value ? std::move(*value) : storage::JsonValue(nullptr);
}

}  // namespace

ServerResponse status_reply(AppState& state) {
  const settings::Settings settings = state.settings.copy();
  const std::optional<pack::Installed> active = state.active_build.copy();
  Activity activity = state.activity.snapshot();
  hide_stale_rate(activity, state.activity.clock());

  // The disk is looked at only now, with no lock held.
  const std::optional<pack::Installed> build = existing_active_build(active, state);

  const storage::JsonValue reply = {
      {"activity", activity_to_value(activity)},
      {"archiveAvailable", platform::is_regular_file_not_link(settings.archive)},
      {"build", build ? pack::installed_to_value(*build) : storage::JsonValue(nullptr)},
      {"cloudEnabled", state.site.has_value()},
      {"dataDirectory", base_dir(state).string()},
      {"managed", state.managed_dir.has_value()},
      {"maxMemory", state.max_memory},
      {"settings", settings_member(settings)},
  };
  return json_ok(reply);
}

}  // namespace server
