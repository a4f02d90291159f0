#include "main/ui_events.hpp"

#include <fmt/format.h>

#include "platform/utf8_text.hpp"
#include "server/jobs/map_folders.hpp"
#include "server/jobs/play_services.hpp"
#include "storage/json.hpp"

namespace main {

namespace {

constexpr std::string_view kMapFolderPrefix = "map-folder:";
constexpr std::string_view kWorldFolderPrefix = "world-folder:";

void open_if_any(platform::DesktopHost& host, const std::optional<std::filesystem::path>& path) {
  if (path) (void)host.open_path(*path);
}

// Hands the picked folder to the page, which fills its map-folder form.
void pick_maps_folder(platform::DesktopHost& host) {
  const auto picked = host.pick_folder();
  if (!picked || !platform::is_valid_utf8(picked->native())) return;
  const auto folder = storage::to_compact_json(storage::JsonValue(picked->native()));
  if (!folder) return;
  host.run_script(fmt::format("window.corvantisPick('{}', {})", "maps-folder", *folder));
}

int close(UiContext& context) {
  close_launcher(context.host, context.updates, context.start_update_helper);
  return 0;
}

std::optional<int> run_page_command(std::string_view command, UiContext& context) {
  platform::DesktopHost& host = context.host;
  const server::AppState& state = *context.state;
  if (command == "log") {
    open_if_any(host, server::minecraft_log_path(state));
  } else if (command == "drag") {
    host.begin_window_move();
  } else if (command == "site") {
    (void)host.open_address(server::browser_url(state));
  } else if (command == "close") {
    return close(context);
  } else if (command == "folder") {
    (void)host.open_path(server::current_game_dir(state));
  } else if (command == "minimize") {
    host.minimize_window();
  } else if (command == "maximize") {
    if (host.is_window_maximized()) {
      host.restore_window();
    } else {
      host.maximize_window();
    }
  } else if (command == "data-folder") {
    if (auto base = server::ensure_base_dir(state)) (void)host.open_path(*base);
  } else if (command == "maps-folder") {
    pick_maps_folder(host);
  } else if (command.starts_with(kMapFolderPrefix)) {
    open_if_any(host,
                server::parse_map_folder_command(state, command.substr(kMapFolderPrefix.size())));
  } else if (command.starts_with(kWorldFolderPrefix)) {
    open_if_any(host, server::open_map_saves(state, command.substr(kWorldFolderPrefix.size())));
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> handle_ui_event(const platform::UiEvent& event, UiContext& context) {
  if (std::holds_alternative<platform::CloseRequested>(event)) return close(context);
  return run_page_command(std::get<platform::PageCommand>(event).text, context);
}

}  // namespace main
