#pragma once
// A copy of the test build installed in a folder of its own, for the runs of
// a whole self-update: a private temporary folder (TMPDIR) for its staging
// folders, and a fake site publishing releases signed with the test build's key.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_release_site.hpp"
#include "support/temp_dir.hpp"

namespace main_test {

class InstalledLauncher {
 public:
  // Sets TMPDIR and the test build's site redirect for the launchers this
  // process starts; the destructor puts TMPDIR back.
  InstalledLauncher();
  ~InstalledLauncher();
  InstalledLauncher(const InstalledLauncher&) = delete;
  InstalledLauncher& operator=(const InstalledLauncher&) = delete;

  std::filesystem::path program() const { return dir_ / "install" / "torvish-launcher"; }
  std::filesystem::path temp_folder() const { return dir_ / "tmp"; }
  test_support::FakeReleaseSite& site() { return site_; }

  // Publishes version 0.2.18: a script that records its arguments beside itself.
  std::string publish_recording_release();
  // What the started release recorded, once it has (a minute at most).
  std::optional<std::string> recorded_arguments() const;
  // The staging folders in the private temporary folder.
  std::vector<std::filesystem::path> staging_folders() const;

 private:
  test_support::TempDir dir_;
  test_support::FakeReleaseSite site_;
  std::optional<std::string> old_temp_;
};

}  // namespace main_test
