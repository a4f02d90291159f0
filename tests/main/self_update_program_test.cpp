/*
 * Runs launcher programs with their self-update options and checks the exit code, the output and
 * what is left on disk. InstalledLauncher supplies the installed program and the site that
 * releases are published to, and LauncherHome runs programs and owns the data folder. The first
 * test follows a whole update: the check replaces the program, the new release records the
 * arguments it was started with, and a second run with the same arguments clears the staging
 * folder. The other tests cover no release at all and releases signed with a key the program does
 * not accept.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "main/installed_launcher.hpp"
#include "main/launcher_program.hpp"
#include "support/release_signing.hpp"

namespace {

namespace fs = std::filesystem;
using main_test::InstalledLauncher;
using main_test::LauncherHome;

// The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type, so a
// comparison with 0755 also shows that no special bit is set. If stat fails, the test is marked
// failed and the zeroed struct gives 0.
unsigned mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(SelfUpdateProgram, CheckForUpdatesReplacesTheLauncherAndTheOldBuildCleansUp) {
  InstalledLauncher installed;
  const std::string release = installed.publish_recording_release();
  LauncherHome home(main_test::free_local_port());

  const auto run = home.run(installed.program(), {"--check-for-updates"});
  EXPECT_EQ(run.status.exit_code, 0) << run.status.describe() << "\n" << run.output;
  EXPECT_EQ(run.message_boxes, "");

  // This has to be an assertion that stops the test, because the recorded text is dereferenced
  // below.
  const auto recorded = installed.recorded_arguments();
  ASSERT_TRUE(recorded) << home.output();
  EXPECT_EQ(test_support::read_file(installed.program()), release);
  EXPECT_EQ(mode_of(installed.program()), 0755u);
  // The single folder found here is needed twice: as the path in the expected arguments and as the
  // argument of the clean-up run.
  const auto folders = installed.staging_folders();
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(*recorded, "--finish-launcher-release\n" + folders[0].native() + "\n--no-open\n");

  // The new release would remove the folder; the original build does the same.
  const auto finished = home.run(main_test::test_build_program(),
                                 {"--finish-launcher-release", folders[0].native(), "--no-open"});
  EXPECT_EQ(finished.status.exit_code, 0) << finished.output;
  EXPECT_TRUE(installed.staging_folders().empty());
  // Checked after both runs, so neither the check nor the clean-up may leave a data folder behind.
  EXPECT_FALSE(fs::exists(home.data_dir()));
}

// Nothing is published here; having no release to fetch counts as success, with exit code 0 and no
// output.
TEST(SelfUpdateProgram, CheckForUpdatesEndsQuietlyWithoutANewerRelease) {
  InstalledLauncher installed;
  LauncherHome home(main_test::free_local_port());
  const auto run = home.run(installed.program(), {"--check-for-updates"});
  EXPECT_EQ(run.status.exit_code, 0) << run.output;
  EXPECT_EQ(run.output, "");
  EXPECT_TRUE(installed.staging_folders().empty());
}

TEST(SelfUpdateProgram, AReleaseSignedByAnotherKeyFailsTheCheckWithoutABox) {
  InstalledLauncher installed;
  const std::string release = test_support::recording_release_script(4096);
  // The manifest is signed properly, but by a freshly generated key, so the refusal comes from the
  // signature and not from a malformed document.
  installed.site().publish(
      test_support::signed_manifest(test_support::ReleaseKey::generate(), "0.2.18", release),
      release);
  LauncherHome home(main_test::free_local_port());
  const auto run = home.run(installed.program(), {"--check-for-updates"});
  EXPECT_EQ(run.status.exit_code, 1);
  EXPECT_EQ(run.output, "signature error: Verification equation was not satisfied\n");
  EXPECT_EQ(run.message_boxes, "");
  EXPECT_TRUE(installed.staging_folders().empty());
  EXPECT_NE(test_support::read_file(installed.program()), release);
}

// The shipped launcher trusts only its built-in key, not the test build's.
TEST(SelfUpdateProgram, TheShippedLauncherDoesNotTrustTheTestKey) {
  InstalledLauncher installed;
  installed.publish_recording_release();
  LauncherHome home(main_test::free_local_port());
  // Without the test build's redirect the shipped launcher would not reach
  // the fake site at all; the helper mode shows the key it trusts instead.
  const fs::path folder = installed.temp_folder() / "torvish-release-Ship01";
  // The folder is filled by hand with the program under test as apply.exe, the release as
  // launcher.exe and its signed manifest as latest.json.
  fs::create_directories(folder);
  fs::copy_file(main_test::shipped_program(), folder / "apply.exe");
  const std::string release = test_support::recording_release_script(4096);
  test_support::write_file(folder / "launcher.exe", release);
  test_support::write_file(
      folder / "latest.json",
      test_support::signed_manifest(test_support::ReleaseKey::test_build_key(), "0.2.18", release));
  const auto run = home.run(folder / "apply.exe", {"--apply-launcher-release", "1", "check"});
  EXPECT_EQ(run.status.exit_code, 1);
  EXPECT_EQ(run.output, "signature error: Verification equation was not satisfied\n");
  EXPECT_FALSE(fs::exists(folder / "ready"));
}

}  // namespace
