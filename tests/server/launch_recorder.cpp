/*
 * Builds launch services whose results come from a script and whose calls are logged, so a test
 * can run a launch and then check what was called, in what order and with which activity showing.
 * The service lambdas go through answer(), which logs first and only then succeeds or fails, so a
 * failing step is still in the log. They hold a pointer to the recorder, which must therefore
 * outlive the services and any job using them. One mutex guards the logs and the natives path, so
 * a test may read them while a launch runs on another thread.
 */
#include "launch_recorder.hpp"

#include "game/natives_folder.hpp"
#include "platform/process.hpp"

namespace server_test {

std::string activity_line(const server::AppState& state) {
  const server::Activity now = state.activity.snapshot();
  return std::string(server::activity_state_text(now.state)) + " " + now.message + " (" +
         std::to_string(now.progress) + ")";
}

LaunchRecorder::LaunchRecorder(server::AppState& state, LaunchScript script)
    : state_(state), script_(std::move(script)) {}

// Both logs grow by one entry under the same lock, so index i of calls() and of
// activity_at_calls() describes the same call.
Result<std::string> LaunchRecorder::answer(std::string call, const std::optional<std::string>& error,
                                           std::string value) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
  activity_.push_back(activity_line(state_));
  if (error) return fail(*error);
  return value;
}

server::LaunchServices LaunchRecorder::services() {
  return server::LaunchServices{
      .setup = {.install_version =
          [this](const std::filesystem::path&, std::string_view version,
                 bootstrap::ProgressReporter& reporter) {
            // Reported before answer() takes its snapshot, so the activity logged for this call is
            // read after the reporter was given the message.
            reporter.status("Проверяем файлы Minecraft");
            return answer("version " + std::string(version), script_.version_error,
                          script_.version_profile);
          },
      .install_skin_loader =
          [this](const std::filesystem::path&, const std::filesystem::path&,
                 std::string_view profile) {
            return answer("skin_loader " + std::string(profile), script_.skin_loader_error,
                          script_.skin_profile);
          },
      .sync_skin_loadlist =
          [this](const cloud::SiteClient&, const std::filesystem::path&) -> Status {
            TRY(answer("loadlist", script_.loadlist_error, ""));
            return {};
          }},
      .install_textures =
          [this](const cloud::SiteClient&, const std::filesystem::path&,
                 std::string_view nickname) -> Status {
            TRY(answer("textures " + std::string(nickname), script_.textures_error, ""));
            return {};
          },
      .launch_game =
          [this](const std::filesystem::path&, const game::LaunchTarget& target,
                 const settings::Settings&, std::string_view) -> Result<game::LaunchedGame> {
            TRY(answer("launch " + target.profile_id + " world=" + target.world.value_or("-"),
                       script_.launch_error, ""));
            // Reached only when the script holds no launch error, so a refused launch leaves
            // natives() as it was, empty if no launch got this far.
            auto natives = TRY(game::NativesFolder::create_in(target.game_directory.parent_path()));
            {
              // answer() has released the mutex by now, so it can be locked again; the block frees
              // it before the process starts.
              std::lock_guard lock(mutex_);
              // Stored before natives is moved into the LaunchedGame, so a test can still look for
              // the folder once the game is over.
              natives_ = natives.path();
            }
            auto process = TRY(platform::ChildProcess::start(
                {.program = "/bin/sh",
                 .arguments = {"-c", script_.game_command},
                 .working_folder = target.game_directory}));
            return game::LaunchedGame(std::move(process), std::move(natives));
          },
      .diagnostics = &diagnostics_,
  };
}

std::vector<std::string> LaunchRecorder::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<std::string> LaunchRecorder::activity_at_calls() const {
  std::lock_guard lock(mutex_);
  return activity_;
}

std::optional<std::filesystem::path> LaunchRecorder::natives() const {
  std::lock_guard lock(mutex_);
  return natives_;
}

}  // namespace server_test
