#pragma once
// The second half of the start-up: the window with its web view, centred and
// shown, the presence and update threads, and the window's event loop.

#include <memory>
#include <string>

#include "platform/app_error.hpp"
#include "platform/event_loop.hpp"
#include "platform/launcher_window.hpp"
#include "platform/platform.hpp"
#include "server/state/app_state.hpp"
#include "update/update_config.hpp"

namespace main {

// The web view of the launcher page: its address carries the desktop token,
// only that page may load, and only its messages reach the event loop.
platform::WebViewSpec launcher_web_view(const server::AppState& state,
                                        const platform::EventProxy& proxy,
                                        std::string page_script = {});

// The start-up error of a web view that could not be built: the library the
// window needs on this system, in front of the cause.
AppError web_view_unavailable(AppError cause, const platform::Platform& system = platform::host());

// Opens the window and runs its loop until the launcher closes; gives the
// exit code the loop ended with. `update_config` outlives the threads;
// `page_script` runs in the page after each load (empty: none).
Result<int> run_launcher_window(std::shared_ptr<server::AppState> state,
                                const update::UpdateConfig& update_config,
                                const std::string& page_script = {});

}  // namespace main
