#pragma once
// The one shared state of the running launcher, built once at start-up and
// shared by the main thread, the server thread and the job threads. Its fixed
// fields never change; the four changing parts each sit under a lock of
// their own, and no code holds two of those locks at once.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "cloud/site_client.hpp"
#include "discord/presence_cell.hpp"
#include "pack/installed.hpp"
#include "platform/app_error.hpp"
#include "platform/guarded.hpp"
#include "platform/memory.hpp"
#include "platform/platform.hpp"
#include "platform/system.hpp"
#include "server/http/http_server.hpp"
#include "server/state/activity_setters.hpp"
#include "server/state/data_folders.hpp"
#include "server/state/job_config.hpp"
#include "settings/settings.hpp"
#include "storage/accounts.hpp"

namespace server {

inline constexpr std::uint16_t kLocalPort = 38876;

struct AppStateConfig {
  DataFolder data_dir;
  std::uint16_t port = kLocalPort;  // 0 lets the system pick one (tests)
  HttpServerOptions http;
  // The maker's site; the shipped start-up always has one. Without it the
  // account routes use the local account store.
  std::optional<cloud::SiteClient> site;
  std::optional<std::filesystem::path> managed_dir;
  const platform::Platform* system = &platform::host();
  const platform::Environment* environment = &platform::process_environment();
  const platform::Clock* clock = &platform::system_clock();
  std::function<platform::MemoryFigures()> measure_memory = platform::query_memory;
  JobConfig jobs = {};
};

struct StartedState;

struct AppState {
  // Creates the data folder, binds the local service, measures the memory,
  // loads settings.json (managed paths applied and memory brought into
  // range, in memory only), makes the desktop token and loads accounts.json
  // and active-build.json. The first failure ends it.
  static Result<StartedState> create(AppStateConfig config);

  explicit AppState(const platform::Clock& clock) : activity(clock) {}
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  // Fixed once built.
  std::string origin;         // "http://127.0.0.1:<port>"
  std::string desktop_token;  // 64 lowercase hex digits, new every run
  std::filesystem::path data_dir;
  std::optional<std::filesystem::path> managed_dir;
  // Where the older layout kept catalog instances, when the managed folder
  // is the platform's own (see older_instances_root).
  std::optional<std::filesystem::path> older_instances_root;
  std::optional<cloud::SiteClient> site;  // its effective origin is chosen once
  std::uint32_t max_memory = platform::kMinMemoryMb;  // MB, never less
  JobConfig jobs;

  // Each under its own lock. The status reply takes the settings, the
  // active build and the activity, so their locks are held only to copy or
  // replace a value, never across disk work.
  platform::Guarded<storage::Database> accounts;
  platform::Guarded<settings::Settings> settings;
  // Held by the settings change across its check, save and replacement, so
  // that writers go one at a time while readers only wait for a copy.
  std::mutex settings_writer;
  platform::Guarded<std::optional<pack::Installed>> active_build;
  SharedActivity activity;

  // Set once, after the window is shown.
  discord::PresenceCell presence;
};

// The state and the bound server, which start-up moves into the server thread.
struct StartedState {
  std::shared_ptr<AppState> state;
  HttpServer server;
};

// "Локальный интерфейс не запустился: " and the cause's text.
AppError server_start_error(const AppError& cause);

// The base folder of instances, libraries and downloads: the managed folder
// when there is one, else the data folder.
std::filesystem::path base_dir(const AppState& state);

// The base folder, created with its missing parents.
Result<std::filesystem::path> ensure_base_dir(const AppState& state);

// minecraft.log in the data folder when it is a regular file (links and
// folders are not).
std::optional<std::filesystem::path> minecraft_log_path(const AppState& state);

// The game folder of an installed build: under the managed folder when it is
// a real folder there (not a link), else under the data folder.
std::filesystem::path resolve_game_path(const AppState& state, const pack::Installed& installed);

// The build's game folder when it has been built: resolve_game_path is a
// real folder (not a link). None otherwise, also when it cannot be examined.
std::optional<std::filesystem::path> built_game_dir(const AppState& state,
                                                    const pack::Installed& installed);

// The address the page's "site" command opens: the site's effective origin
// and "/", or without a site the local site page. The first use of the site
// may wait for its one-time origin probe.
std::string browser_url(const AppState& state);

}  // namespace server
