#include "server/jobs/play_job.hpp"

#include <utility>

#include "pack/instance_folders.hpp"
#include "platform/system.hpp"
#include "platform/utf8_text.hpp"
#include "server/jobs/launch/launch_sequence.hpp"
#include "server/jobs/play_services.hpp"

namespace server {

namespace {

LaunchInput input_of(const LaunchRequest& request) {
  return LaunchInput{
      .state = request.state, .settings = request.settings, .nickname = request.nickname};
}

// A catalog map: the prepared instance, its only world and its build's name.
Result<LaunchInput> catalog_launch(const LaunchRequest& request, const std::string& map_id,
                                   const CatalogInstaller& install) {
  PreparedInstance prepared =
      TRY(install(request.state, map_id, ActivityState::starting, /*force=*/false));
  LaunchInput input = input_of(request);
  if (auto world = pack::only_world_folder(prepared.game_dir / "saves")) {
    input.world = platform::path_text_lossy(world->filename());
  }
  const auto installed = pack::read_build_json(prepared.game_dir.parent_path());
  input.title = installed ? installed->build.name : map_id;
  input.game_dir = std::move(prepared.game_dir);
  input.profile = std::move(prepared.profile);
  input.revision = prepared.revision;
  input.kind = LaunchKind::catalog_map;
  return input;
}

// The active build, when its game folder has been built.
Result<LaunchInput> active_build_launch(const LaunchRequest& request) {
  const AppState& state = *request.state;
  const std::optional<pack::Installed> active = state.active_build.copy();
  if (!active) return fail(kInstallBuildFirstText);
  auto game_dir = resolve_game_path(state, *active);
  if (!platform::is_real_directory(game_dir)) return fail(kInstallBuildFirstText);
  LaunchInput input = input_of(request);
  input.game_dir = std::move(game_dir);
  input.profile = active->build.version;
  input.title = active->build.name;
  input.kind = LaunchKind::active_build;
  return input;
}

}  // namespace

PlayServices real_play_services(const AppState& state) {
  return PlayServices{.install_catalog = install_catalog_build,
                      .launch = real_launch_services(state)};
}

void run_play_job(LaunchRequest request, const PlayServices& services) {
  auto input = request.target ? catalog_launch(request, *request.target, services.install_catalog)
                              : active_build_launch(request);
  if (!input) {
    end_with_error(request.state->activity, input.error());
    return;
  }
  run_launch_sequence(std::move(*input), services.launch);
}

Status start_game(const std::shared_ptr<AppState>& state, const std::string& nickname,
                  std::optional<std::string> target, PlayServices services,
                  const ThreadStarter& start_thread) {
  LaunchRequest request{.settings = state->settings.with([](const auto& s) { return s; }),
                        .nickname = nickname,
                        .target = std::move(target),
                        .state = state};
  return start_job(
      state, ActivityState::starting, kCheckingGameFilesText,
      [request = std::move(request), services = std::move(services)]() mutable {
        run_play_job(std::move(request), services);
      },
      start_thread);
}

Status start_game(const std::shared_ptr<AppState>& state, const std::string& nickname,
                  std::optional<std::string> target) {
  return start_game(state, nickname, std::move(target), real_play_services(*state),
                    platform::start_detached_thread);
}

}  // namespace server
