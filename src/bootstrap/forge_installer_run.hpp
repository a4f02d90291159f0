#pragma once
// One run of a Forge installer in client-install mode: a child process under
// the runtime's console Java, its output in a log, polled until it ends or
// its deadline passes.

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/app_error.hpp"
#include "platform/system.hpp"

namespace bootstrap {

struct ForgeRunTimes {
  // How long an installer may run before it is ended.
  std::chrono::milliseconds deadline = std::chrono::seconds(480);
  // How often a running installer is looked at.
  std::chrono::milliseconds poll_interval = std::chrono::milliseconds(300);
  const platform::Clock* clock = &platform::system_clock();
};

struct ForgeRun {
  std::filesystem::path java;
  std::filesystem::path installer_jar;  // its folder is the working folder
  std::filesystem::path minecraft;      // where the installer puts the profile
  std::filesystem::path log;            // emptied, then receives both output streams
};

// Succeeds when the installer exits with code 0. A non-zero exit or a death
// by signal fails; an installer still running at the deadline is killed.
Status run_forge_installer(const ForgeRun& run, const ForgeRunTimes& times = {});

}  // namespace bootstrap
