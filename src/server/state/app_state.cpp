/*
 * Builds the shared state at start-up and answers where its folders and pages lie. The order in
 * create matters: the data folder must exist before files are loaded from it, and the port is
 * bound before the store is cleaned or read. The loaded values wait in locals until the last load
 * has succeeded, so a failure returns no half-filled state. The path helpers put the managed
 * folder first and fall back to the data folder.
 */
#include "server/state/app_state.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "pack/game_folder.hpp"
#include "platform/digest.hpp"
#include "platform/files.hpp"
#include "storage/json_store.hpp"

namespace server {

namespace fs = std::filesystem;

namespace {

// Each byte gives two hex digits, so 32 bytes make the 64 digits of the token.
constexpr std::size_t kDesktopTokenBytes = 32;

// The managed layout fixes the three paths; only the memory is the user's.
void apply_managed_paths(settings::Settings& settings, const fs::path& managed,
                         const platform::Platform& system) {
  settings.minecraft = managed / "minecraft";
  settings.java = system.game_java_file;
  settings.archive = managed / "harbor-pack.zip";
}

// A record whose id cannot name an instance folder is not trusted.
std::optional<pack::Installed> checked_active_build(std::optional<pack::Installed> build) {
  // An id of another length or with uppercase digits makes the launcher start with no active
  // build; the file on disk is not changed here.
  if (build && !platform::is_lowercase_hex(build->id, 64)) return std::nullopt;
  return build;
}

}  // namespace

AppError server_start_error(const AppError& cause) {
  return AppError::message(fmt::format("Локальный интерфейс не запустился: {}", cause.whole()));
}

Result<StartedState> AppState::create(AppStateConfig config) {
  if (auto created = create_data_dir(config.data_dir); !created) {
    return std::unexpected(created.error());
  }
  const fs::path& data_dir = config.data_dir.path;

  auto bound = HttpServer::bind(config.port, config.http);
  if (!bound) return std::unexpected(server_start_error(bound.error()));
  // With the port held no other launcher runs, so a temporary file of the
  // store here was left by one that ended during a save.
  platform::remove_leftover_temp_files(data_dir);

  auto state = std::make_shared<AppState>(*config.clock);
  // Taken from the bound server and not from config.port, which may be 0 when the system picks the
  // port.
  state->origin = "http://" + bound->local_address();
  state->max_memory = platform::memory_megabytes(config.measure_memory());

  auto settings =
      storage::load_json_file<settings::Settings>(data_dir / settings::kSettingsFileName);
  if (!settings) return std::unexpected(settings.error());
  if (config.managed_dir) apply_managed_paths(*settings, *config.managed_dir, *config.system);
  // Needs max_memory set above, and relies on it being no lower than kMinMemoryMb, since clamp
  // requires ordered bounds. With a maximum of 8192, a stored 16384 becomes 8192.
  settings->memory = std::clamp<std::uint32_t>(settings->memory, platform::kMinMemoryMb, state->max_memory);

  auto token = platform::random_hex(kDesktopTokenBytes);
  if (!token) {
    return std::unexpected(token.error().context("Не удалось создать ключ локального интерфейса."));
  }

  auto accounts = storage::load_json_file<storage::Database>(data_dir / storage::kAccountsFileName);
  if (!accounts) return std::unexpected(accounts.error());
  auto active_build = storage::load_json_file<std::optional<pack::Installed>>(
      data_dir / pack::kActiveBuildFileName);
  if (!active_build) return std::unexpected(active_build.error());

  state->desktop_token = std::move(*token);
  state->data_dir = data_dir;
  state->managed_dir = std::move(config.managed_dir);
  // Tests the member and not config.managed_dir, which has just been moved from. The older root is
  // worked out once here and stays fixed for the run.
  if (state->managed_dir) {
    state->older_instances_root =
        server::older_instances_root(*state->managed_dir, *config.environment, *config.system);
  }
  state->site = std::move(config.site);
  state->jobs = std::move(config.jobs);
  state->settings.with([&](settings::Settings& value) { value = std::move(*settings); });
  state->accounts.with([&](storage::Database& value) { value = std::move(*accounts); });
  state->active_build.with([&](std::optional<pack::Installed>& value) {
    value = checked_active_build(std::move(*active_build));
  });
  return StartedState{std::move(state), std::move(*bound)};
}

fs::path base_dir(const AppState& state) { return state.managed_dir.value_or(state.data_dir); }

Result<fs::path> ensure_base_dir(const AppState& state) {
  const fs::path base = base_dir(state);
  std::error_code error;
  // A folder that already exists is not an error, so this can be called before each use.
  fs::create_directories(base, error);
  if (error) return std::unexpected(AppError::system(error));
  return base;
}

std::optional<fs::path> minecraft_log_path(const AppState& state) {
  fs::path log = state.data_dir / "minecraft.log";
  if (!platform::is_regular_file_not_link(log)) return std::nullopt;
  return log;
}

fs::path resolve_game_path(const AppState& state, const pack::Installed& installed) {
  if (state.managed_dir) {
    fs::path managed = pack::instance_game_dir(*state.managed_dir, installed);
    // A managed folder that is missing or is a link is passed over, so a build kept under the data
    // folder is still found.
    if (platform::is_real_directory(managed)) return managed;
  }
  // This path is returned unchecked and may not exist; built_game_dir does the check for callers
  // that need a real folder.
  return pack::instance_game_dir(state.data_dir, installed);
}

std::optional<fs::path> built_game_dir(const AppState& state, const pack::Installed& installed) {
  fs::path game_dir = resolve_game_path(state, installed);
  if (!platform::is_real_directory(game_dir)) return std::nullopt;
  return game_dir;
}

std::string browser_url(const AppState& state) {
  if (!state.site) return state.origin + "/register";
  return state.site->effective_origin() + "/";
}

}  // namespace server
