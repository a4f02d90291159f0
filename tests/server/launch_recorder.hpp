#pragma once
// Stand-ins for the services a launch calls: each records its call and what
// the status record showed then, and fails when the script says so. The game
// is a real child process (a shell running the script's command) with a real
// natives folder beside the game folder.

#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "server/jobs/launch/launch_services.hpp"
#include "server/state/app_state.hpp"

namespace server_test {

struct LaunchScript {
  std::string version_profile = "1.20.1-forge-47.2.0";  // what the version step gives
  std::string skin_profile = "skin-profile";            // what the skin loader gives
  std::optional<std::string> version_error = std::nullopt;
  std::optional<std::string> skin_loader_error = std::nullopt;
  std::optional<std::string> loadlist_error = std::nullopt;
  std::optional<std::string> textures_error = std::nullopt;
  std::optional<std::string> launch_error = std::nullopt;
  std::string game_command = "exit 0";  // run by /bin/sh in the game folder
};

class LaunchRecorder {
 public:
  LaunchRecorder(server::AppState& state, LaunchScript script);

  server::LaunchServices services();

  // "version <id>", "skin_loader <profile>", "loadlist", "textures <nickname>",
  // "launch <profile> world=<world or ->", in order.
  std::vector<std::string> calls() const;
  // "<state> <message>" of the status record when each call was made.
  std::vector<std::string> activity_at_calls() const;
  std::string diagnostics() const { return diagnostics_.str(); }
  // The natives folder the last launch made.
  std::optional<std::filesystem::path> natives() const;

 private:
  Result<std::string> answer(std::string call, const std::optional<std::string>& error,
                             std::string value);

  server::AppState& state_;
  LaunchScript script_;
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::vector<std::string> activity_;
  std::optional<std::filesystem::path> natives_;
  std::ostringstream diagnostics_;
};

// The state and message of the status record, as "<state> <message> (<progress>)".
std::string activity_line(const server::AppState& state);

}  // namespace server_test
