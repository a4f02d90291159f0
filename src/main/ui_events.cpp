/*
 * Turns window events into actions on the desktop host. A close request and the page's "close"
 * command share one path that ends the loop with code 0; other commands are looked up in a table,
 * run, and let the loop go on. Handlers share the UI context, from which they take the host and
 * the server state, and their failures are dropped so that a command cannot stop the launcher.
 */
#include "main/ui_events.hpp"

#include <fmt/format.h>

#include "platform/utf8_text.hpp"
#include "server/state/map_folder_commands.hpp"
#include "server/jobs/active_build_readers.hpp"
#include "storage/json.hpp"

namespace main {

namespace {

// Lets lookups that may find no path feed straight into an open; the host's result is discarded on
// purpose.
void open_if_any(platform::DesktopHost& host, const std::optional<std::filesystem::path>& path) {
  if (path) (void)host.open_path(*path);
}

// Hands the picked folder to the page, which fills its map-folder form.
void pick_maps_folder(platform::DesktopHost& host) {
  const auto picked = host.pick_folder();
  // A cancelled pick ends here, and so does a folder name that is not valid UTF-8, which could not
  // be carried as JSON text.
  if (!picked || !platform::is_valid_utf8(picked->native())) return;
  // JSON quotes and escapes the path, so a quote or backslash in a folder name stays inside the
  // script's string argument instead of breaking the call.
  const auto folder = storage::to_compact_json(storage::JsonValue(picked->native()));
  if (!folder) return;
  host.run_script(fmt::format("window.corvantisPick('{}', {})", "maps-folder", *folder));
}

// The receiver and the helper starter go along so that closing can deal with a staged update
// before the exit code ends the loop.
int close(UiContext& context) {
  close_launcher(context.host, context.updates, context.start_update_helper);
  return 0;
}

// A command the page may send: its name (or, for `prefix` commands, the text
// it begins with) and what it does with the rest of the text. A result ends
// the event loop with that exit code.
struct PageCommandEntry {
  std::string_view name;
  bool prefix;
  // A plain function pointer, so handlers hold no state of their own and the table can be a
  // compile-time constant.
  std::optional<int> (*run)(std::string_view rest, UiContext& context);
};

// A command that never ends the event loop.
template <void (*Action)(std::string_view, UiContext&)>
std::optional<int> carry_on(std::string_view rest, UiContext& context) {
  // Wraps an action that returns nothing into the table's signature; the empty result keeps the
  // loop running.
  Action(rest, context);
  return std::nullopt;
}

void open_log(std::string_view, UiContext& c) {
  open_if_any(c.host, server::minecraft_log_path(*c.state));
}
void drag(std::string_view, UiContext& c) { c.host.begin_window_move(); }
void open_site(std::string_view, UiContext& c) {
  (void)c.host.open_address(server::browser_url(*c.state));
}
void open_game_folder(std::string_view, UiContext& c) {
  (void)c.host.open_path(server::current_game_dir(*c.state));
}
void minimize(std::string_view, UiContext& c) { c.host.minimize_window(); }
void toggle_maximized(std::string_view, UiContext& c) {
  // One command does both directions, so the window is asked for its present state each time
  // instead of a flag being kept.
  if (c.host.is_window_maximized()) {
    c.host.restore_window();
  } else {
    c.host.maximize_window();
  }
}
void open_data_folder(std::string_view, UiContext& c) {
  // The folder is ensured first, and nothing is opened if that fails.
  if (auto base = server::ensure_base_dir(*c.state)) (void)c.host.open_path(*base);
}
void pick_maps(std::string_view, UiContext& c) { pick_maps_folder(c.host); }
void open_map_folder(std::string_view rest, UiContext& c) {
  open_if_any(c.host, server::parse_map_folder_command(*c.state, rest));
}
void open_world_folder(std::string_view rest, UiContext& c) {
  open_if_any(c.host, server::open_map_saves(*c.state, rest));
}
std::optional<int> close_command(std::string_view, UiContext& c) { return close(c); }

// Prefix names end with a colon, so "maps-folder" and "map-folder:" cannot match the same text. A
// new prefix must not begin another command's name, because the first match wins.
constexpr PageCommandEntry kPageCommands[] = {
    {"log", false, carry_on<open_log>},
    {"drag", false, carry_on<drag>},
    {"site", false, carry_on<open_site>},
    {"close", false, close_command},
    {"folder", false, carry_on<open_game_folder>},
    {"minimize", false, carry_on<minimize>},
    {"maximize", false, carry_on<toggle_maximized>},
    {"data-folder", false, carry_on<open_data_folder>},
    {"maps-folder", false, carry_on<pick_maps>},
    {"map-folder:", true, carry_on<open_map_folder>},
    {"world-folder:", true, carry_on<open_world_folder>},
};

// Unknown commands do nothing.
std::optional<int> run_page_command(std::string_view command, UiContext& context) {
  for (const PageCommandEntry& entry : kPageCommands) {
    if (entry.prefix ? command.starts_with(entry.name) : command == entry.name) {
      // For "map-folder:abc" the handler gets "abc"; for an exact command such as "drag" the cut
      // is at the full length and the rest is empty.
      return entry.run(command.substr(entry.prefix ? entry.name.size() : command.size()), context);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> handle_ui_event(const platform::UiEvent& event, UiContext& context) {
  if (std::holds_alternative<platform::CloseRequested>(event)) return close(context);
  // std::get throws for an alternative other than PageCommand, so a further event kind needs its
  // own branch above.
  return run_page_command(std::get<platform::PageCommand>(event).text, context);
}

}  // namespace main
