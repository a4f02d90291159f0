#pragma once
// The window event loop's handler: the system's close request and the page
// commands, all run on the main thread.

#include <memory>
#include <optional>

#include "main/close_launcher.hpp"
#include "platform/desktop_host.hpp"
#include "platform/event_loop.hpp"
#include "server/state/app_state.hpp"
#include "update/self_update.hpp"

namespace main {

struct UiContext {
  platform::DesktopHost& host;
  std::shared_ptr<server::AppState> state;
  update::UpdateReceiver updates;
  UpdateHelperStarter start_update_helper;
};

// Runs one event; gives the exit code when the launcher is to end (after a
// close request or the "close" command), else nothing. Unknown commands and
// every failure of a command end silently.
std::optional<int> handle_ui_event(const platform::UiEvent& event, UiContext& context);

}  // namespace main
