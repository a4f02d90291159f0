/*
 * Prepares process-wide settings, copies the arguments, and exits with the launcher's result.
 */
#include <string>
#include <vector>

#include "main/launcher_entry.hpp"
#include "main/process_entry.hpp"
#include "platform/process_exit.hpp"
#include "platform/time_zone.hpp"

namespace main {

void run_process(int argc, char** argv, const StartupOptions& options) {
  // With the signal ignored, writing to a closed connection gives an error instead of ending the
  // process.
  platform::ignore_broken_pipe_signal();
  platform::pin_local_time_zone();
  const std::vector<std::string> arguments(argv, argv + argc);
  platform::exit_process(run_launcher(arguments, options));
}

}  // namespace main

void run_launcher_process(int argc, char** argv) { main::run_process(argc, argv, {}); }
