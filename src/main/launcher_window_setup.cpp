/*
 * Builds the launcher window around the local page and stays in its event loop until an exit code
 * comes back. Icon, window, profile folder, cookie file and web view are made in that order, and
 * the first failure returns before any thread starts. Page messages pass through the event proxy
 * to the loop, while a staged update arrives from its thread through a channel whose receiving end
 * sits in the UI context.
 */
#include "main/launcher_window_setup.hpp"

#include <fmt/format.h>

#include "discord/presence_thread.hpp"
#include "platform/detached_thread.hpp"
#include "main/page_policy.hpp"
#include "main/ui_events.hpp"
#include "main/update_threads.hpp"
#include "main/window_geometry.hpp"
#include "main/window_icon.hpp"
#include "platform/files.hpp"

namespace main {

namespace {

constexpr platform::RgbaColour kBackground{14, 14, 19, 255};

std::string authority_of(const std::string& origin) {
  constexpr std::string_view scheme = "http://";
  return origin.starts_with(scheme) ? origin.substr(scheme.size()) : origin;
}

}  // namespace

AppError web_view_unavailable(AppError cause, const platform::Platform& system) {
  return std::move(cause).context(
      fmt::format("Для интерфейса требуется {}.", system.web_view_runtime_text));
}

platform::WebViewSpec launcher_web_view(const server::AppState& state,
                                        const platform::EventProxy& proxy,
                                        std::string page_script) {
  // Kept without a fragment because the navigation rule compares against it; the token is added
  // only to the start address.
  const std::string page = state.origin + "/launcher";
  platform::WebViewSpec spec;
  // A fragment is not sent in HTTP requests, so the token reaches the page's script without
  // appearing in the request for the page.
  spec.start_address = page + "#" + state.desktop_token;
  spec.profile_folder = state.data_dir / "webview";
  spec.cookie_file = spec.profile_folder / "cookies.sqlite";
  spec.background = kBackground;
  spec.page_script = std::move(page_script);
  // The page address is captured by value, as the callback outlives this function's locals.
  spec.allow_navigation = [page](std::string_view address) {
    return is_allowed_navigation(page, address);
  };
  // The callback owns copies of the proxy, the authority and the token, so it does not depend on
  // the state object staying alive.
  spec.on_message = [proxy, check = PageMessageCheck{authority_of(state.origin),
                                                     state.desktop_token}](
                        std::string_view sender, std::string_view text) {
    handle_ipc_message(proxy, check, sender, text);
  };
  return spec;
}

Result<int> run_launcher_window(std::shared_ptr<server::AppState> state,
                                const update::UpdateConfig& update_config,
                                const std::string& page_script) {
  auto loop = platform::EventLoop::create();
  if (!loop) return std::unexpected(loop.error());
  auto icon = window_icon(window_icon_bytes());
  if (!icon) return std::unexpected(icon.error());

  // The placement gives the window its first size and position; the same screen figures serve
  // again for centring, once the outer size with its frame can be read.
  const platform::ScreenFigures screen = loop->primary_screen();
  const WindowPlacement placement = initial_placement(screen);
  auto window = platform::LauncherWindow::create(
      *loop, {.title = "Torvish Launcher",
              .icon = std::move(*icon),
              .inner_size = placement.inner_size,
              .minimum_size = placement.minimum_size,
              .position = placement.position});
  if (!window) return std::unexpected(window.error());
  const platform::WebViewSpec view = launcher_web_view(*state, loop->proxy(), page_script);
  // Folder and cookie file must exist with owner-only access before the web view is attached,
  // because the view would otherwise create them itself with its own choice of mode.
  if (auto made = platform::create_owner_only_folders(view.profile_folder); !made) {
    return std::unexpected(web_view_unavailable(
        AppError::system(made.error())
            .context(fmt::format("Не удалось создать папку веб-интерфейса {}",
                                 view.profile_folder.string()))));
  }
  // SQLite gives its journal the database's mode, so the session's cookie
  // never lands in a file other users can read.
  if (auto made = platform::create_owner_only_file(view.cookie_file); !made) {
    return std::unexpected(web_view_unavailable(
        AppError::system(made.error())
            .context(fmt::format("Не удалось создать файл cookie веб-интерфейса {}",
                                 view.cookie_file.string()))));
  }
  if (auto attached = (*window)->attach_web_view(view); !attached) {
    return std::unexpected(web_view_unavailable(std::move(attached.error())));
  }
  (*window)->move_to(centred_position(screen, (*window)->outer_size()));
  (*window)->show();

  // Both threads start only after the window is shown, so a failed start-up leaves neither
  // running.
  discord::spawn_presence_thread(state->presence);
  // The sender moves into the thread and the receiver into the context below, giving each end one
  // owner.
  auto [sender, receiver] = update::make_update_channel();
  // Without the thread the launcher only misses this run's update.
  (void)platform::start_detached_thread([sender = std::move(sender), &update_config]() mutable {
    update_check_thread(std::move(sender), update_config);
  });

  // This takes over the function's share of the state, so nothing after it may use `state`.
  UiContext context{.host = **window,
                    .state = std::move(state),
                    .updates = std::move(receiver),
                    .start_update_helper = [&update_config](update::StagedRelease release) {
                      return update::start_update_helper(std::move(release), update_config);
                    }};
  // The context is captured by reference, which holds because run returns before this function's
  // locals are destroyed.
  return loop->run([&context](const platform::UiEvent& event) {
    return handle_ui_event(event, context);
  });
}

}  // namespace main
