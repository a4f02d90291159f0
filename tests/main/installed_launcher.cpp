/*
 * Copies the test build into a private install folder and redirects the environment that launchers
 * started afterwards inherit. A test publishes a release, starts the installed program, then polls
 * for the arguments the release's script recorded. The environment belongs to the whole process,
 * so the object must be built before the launcher starts.
 */
#include "main/installed_launcher.hpp"

#include <cstdlib>
#include <thread>

#include "main/launcher_program.hpp"
#include "support/release_signing.hpp"
#include "support/test_ca.hpp"

namespace main_test {

namespace fs = std::filesystem;

InstalledLauncher::InstalledLauncher() {
  fs::create_directories(program().parent_path());
  fs::create_directories(temp_folder());
  fs::copy_file(test_build_program(), program());
  fs::permissions(program(), fs::perms(0755));
  if (const char* temp = std::getenv("TMPDIR")) old_temp_ = temp;
  setenv("TMPDIR", temp_folder().c_str(), 1);
  setenv("TORVISH_TEST_CA_FILE", test_support::TestCa::shared().certificate_file().c_str(), 1);
  setenv("TORVISH_TEST_CONNECT_TO", site_.connect_to().c_str(), 1);
}

InstalledLauncher::~InstalledLauncher() {
  // No value means TMPDIR was unset before, which differs from an empty string, so it is removed
  // again.
  if (old_temp_) {
    setenv("TMPDIR", old_temp_->c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

std::string InstalledLauncher::publish_recording_release() {
  const std::string release = test_support::recording_release_script(4096);
  site_.publish(
      test_support::signed_manifest(test_support::ReleaseKey::test_build_key(), "0.2.18", release),
      release);
  return release;
}

std::optional<std::string> InstalledLauncher::recorded_arguments() const {
  const fs::path record = program().string() + ".args";
  // The script writes its record in one step after it has started.
  for (int attempt = 0; attempt < 600; ++attempt) {
    if (fs::exists(record)) {
      // A record without this ending is polled again; 600 attempts 100 ms apart make the minute.
      const std::string text = test_support::read_file(record);
      if (text.ends_with("--no-open\n")) return text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // A record that ends otherwise is returned as it stands, so a failing comparison shows its text.
  if (fs::exists(record)) return test_support::read_file(record);
  return std::nullopt;
}

std::vector<fs::path> InstalledLauncher::staging_folders() const {
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(temp_folder())) {
    if (entry.path().filename().native().starts_with("torvish-release-")) {
      folders.push_back(entry.path());
    }
  }
  return folders;
}

}  // namespace main_test
