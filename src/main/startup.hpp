#pragma once
// The launcher process from its arguments to its exit code: a command-line
// mode, or the normal start-up that opens the window and runs its loop.

#include <cstdint>
#include <span>
#include <string>

#include "cloud/http_client.hpp"
#include "main/failure_report.hpp"
#include "server/state/app_state.hpp"
#include "update/update_config.hpp"

namespace main {

// What the shipped launcher fixes and a test build may change.
struct StartupOptions {
  std::uint16_t port = server::kLocalPort;
  MessageBoxShower show_message_box = platform::show_error_message_box;
  update::UpdateConfig update;
  // Connections to the site (a test site's address and CA); none by default.
  cloud::HttpAgentConfig site_http;
  // A script run in the launcher page after each load; none by default.
  std::string page_script;
};

// Runs the launcher for the process's arguments, the program path first, and
// returns the process's exit code: 0 when a mode is done or the window has
// closed, 1 after the failure report.
int run_launcher(std::span<const std::string> arguments_with_program,
                 const StartupOptions& options);

}  // namespace main
