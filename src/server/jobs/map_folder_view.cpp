// The folder is listed anew on every request; nothing is cached.
#include "server/jobs/map_folder_view.hpp"

#include "platform/utf8_text.hpp"
#include "server/jobs/map_choices.hpp"
#include "user_maps/map_listing.hpp"

namespace server {

namespace {

storage::JsonValue optional_text(const std::optional<std::string>& text) {
  return text ? storage::JsonValue(*text) : storage::JsonValue();
}

}  // namespace

// Preferences that fail to load fail the whole view. A folder that cannot be listed does not: its
// path is still returned, with an empty worlds array and the issue set.
Result<storage::JsonValue> get_maps(AppState& state) {
  const user_maps::Preferences preferences = TRY(load_map_preferences(state));
  const settings::Settings settings = state.settings.copy();

  // Created as an array so that the page gets a list even when no folder is chosen.
  storage::JsonValue worlds = storage::JsonValue::array();
  std::optional<std::string> issue;
  std::optional<std::string> folder;
  if (preferences.folder) {
    folder = platform::path_text_lossy(*preferences.folder);
    if (auto listed = user_maps::list_maps(*preferences.folder)) {
      for (const auto& entry : *listed) worlds.push_back(user_maps::map_entry_to_value(entry));
    } else {
      // Only the outermost text: the page shows it as the folder's problem.
      issue = listed.error().outermost();
    }
  }
  return storage::JsonValue{{"folder", optional_text(folder)},
                            {"version", optional_text(preferences.version)},
                            {"worlds", std::move(worlds)},
                            {"versions", map_play_versions(state, settings)},
                            {"issue", optional_text(issue)}};
}

Result<storage::JsonValue> save_map_folder(AppState& state, const user_maps::MapFolder& folder) {
  // Listing comes before any change, so a folder that cannot be listed leaves the stored choice as
  // it was.
  TRY(user_maps::list_maps(folder.folder));
  // The stored record is loaded and only its folder replaced, which keeps the chosen version.
  user_maps::Preferences preferences = TRY(load_map_preferences(state));
  preferences.folder = folder.folder;
  TRY(save_map_preferences(state, preferences));
  // This lists the folder again; if that now fails, the choice stays saved and the view carries
  // the issue.
  return get_maps(state);
}

}  // namespace server
