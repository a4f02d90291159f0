#pragma once
// The launcher process around `run_launcher`: signals, arguments and the exit.

#include "main/startup.hpp"

namespace main {

// Ignores SIGPIPE, runs the launcher and leaves the process with its exit
// code without running static destructors.
[[noreturn]] void run_process(int argc, char** argv, const StartupOptions& options);

}  // namespace main
