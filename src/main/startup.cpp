/*
 * Carries the launcher from its arguments to an exit code. The chosen mode either does one task
 * and returns, or starts normally: site client, shared state with the local service, recovery,
 * server thread, then the window loop, which blocks until the launcher closes. Errors travel back
 * as results and become an exit code in one place per path, through the failure report, so the
 * steps themselves print nothing.
 */
#include "main/startup.hpp"

#include <cstdio>
#include <variant>

#include "main/command_line.hpp"
#include "platform/detached_thread.hpp"
#include "main/launcher_window_setup.hpp"
#include "main/update_threads.hpp"
#include "platform/version.hpp"
#include "server/jobs/startup_recovery.hpp"
#include "server/routes/request_loop.hpp"
#include "update/self_update.hpp"

namespace main {

namespace {

// Steps before the window: the folders, the site client, the shared state
// with the bound local service, the clearing up after interrupted jobs, and
// the server thread.
Result<int> start_normally(const StartupOptions& options) {
  const server::DataFolder data_dir = server::default_data_dir();
  cloud::SiteConfig site_config;
  // The connection options must be set before the client is built from this configuration.
  site_config.http = options.site_http;
  auto site = cloud::site_config_new(site_config);
  if (!site) return std::unexpected(site.error());
  const auto managed_dir = server::managed_install_dir();
  // Gives both the shared state and the server; the server is handed to its thread below, while
  // the state is shared by that thread and the window.
  auto started = server::AppState::create({.data_dir = data_dir,
                                           .port = options.port,
                                           .http = {},
                                           .site = std::move(*site),
                                           .managed_dir = managed_dir});
  if (!started) return std::unexpected(started.error());
  std::shared_ptr<server::AppState> state = started->state;
  // With the port held no other launcher runs, and no job starts before the
  // server thread: what a job left on disk now is from a launcher that ended.
  server::recover_interrupted_jobs(*state);
  // The server sits behind a shared pointer because captures are const in a lambda that is not
  // mutable: through the pointer it can still be moved out. The thread holds its own reference to
  // the state, so the state lives on even after the window's share is gone.
  auto serving = platform::start_detached_thread(
      [server = std::make_shared<server::HttpServer>(std::move(started->server)), state] {
        server::server_thread_main(std::move(*server), state);
      });
  if (!serving) return std::unexpected(server::server_start_error(serving.error()));
  // Reached only with the server thread started, since the window loads its page from that
  // service.
  return run_launcher_window(std::move(state), options.update, options.page_script);
}

int run_mode(const Mode& mode, std::span<const std::string> arguments,
             const StartupOptions& options) {
  // Takes the arguments with the program path, the form the flag test expects, and returns 1.
  const auto report = [&](const AppError& error) {
    return report_failure(error, arguments, options.show_message_box);
  };
  // Success becomes 0; a failure is reported first and then becomes 1.
  const auto result_code = [&](const Status& status) {
    return status ? 0 : report(status.error());
  };
  // The branches are chosen at compile time for each mode type. The last one takes whatever is not
  // named above it, so a new mode without its own branch would be handled as a normal start.
  return std::visit(
      [&](const auto& chosen) -> int {
        using Chosen = std::decay_t<decltype(chosen)>;
        if constexpr (std::is_same_v<Chosen, PrintVersion>) {
          std::fwrite(platform::kLauncherVersion.data(), 1, platform::kLauncherVersion.size(),
                      stdout);
          std::fputc('\n', stdout);
          return 0;
        } else if constexpr (std::is_same_v<Chosen, CheckForUpdates>) {
          return result_code(update::check_for_updates(options.update));
        } else if constexpr (std::is_same_v<Chosen, FinishRelease>) {
          update::finish_launcher_release(chosen.folder, options.update);
          return 0;
        } else if constexpr (std::is_same_v<Chosen, ApplyRelease>) {
          return result_code(update::apply_launcher_release(chosen.launcher_process_id, chosen.open,
                                                            options.update));
        } else {
          // The clean-up starts before the normal start, which does not return until the window
          // closes. The folder is copied into the thread, but the options are held by reference
          // and must outlive it.
          if (chosen.finish_in_background) {
            // A thread that cannot start leaves the folder for a later update to remove.
            (void)platform::start_detached_thread([folder = *chosen.finish_in_background, &options] {
              finish_release_thread(folder, options.update);
            });
          }
          auto code = start_normally(options);
          return code ? *code : report(code.error());
        }
      },
      mode);
}

}  // namespace

int run_launcher(std::span<const std::string> arguments_with_program,
                 const StartupOptions& options) {
  // An empty list is kept as it is, because taking a subspan from position 1 of it would be
  // undefined behaviour.
  const auto arguments =
      arguments_with_program.empty() ? arguments_with_program : arguments_with_program.subspan(1);
  auto mode = select_mode(arguments);
  if (!mode) return report_failure(mode.error(), arguments_with_program, options.show_message_box);
  return run_mode(*mode, arguments_with_program, options);
}

}  // namespace main
