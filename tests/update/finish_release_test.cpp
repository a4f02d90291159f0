/*
 * Tests the clean-up that a new launcher does after an update: removing the staging folder it was
 * started with. finish_launcher_release returns nothing, so the tests fill folders with the staged
 * files, call it and look at what is left on disk. The last test covers check_release_dir, which
 * resolves a path and accepts it only as a properly named folder directly in the temporary folder.
 */
#include "update/finish_release.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "update/release_dir.hpp"

namespace {

namespace fs = std::filesystem;

// Kept in alphabetical order, because the tests compare it directly with what list_names returns.
const std::vector<std::string> kStagedFiles = {"apply.exe", "latest.json", "launcher.exe", "ready"};

// Each file holds its own name as content. The tests pass folders that do not exist yet, so
// write_file has to create them.
void fill(const fs::path& folder) {
  for (const auto& name : kStagedFiles) test_support::write_file(folder / name, name);
}

class FinishRelease : public testing::Test {
 protected:
  update::UpdateConfig config() const {
    update::UpdateConfig config;
    config.temp_folder = temp_.path();
    return config;
  }

  test_support::TempDir temp_;
  test_support::TempDir elsewhere_;
};

TEST_F(FinishRelease, RemovesTheStagingFolderWithTheFourFiles) {
  const fs::path folder = temp_ / "torvish-release-Ab12Cd";
  fill(folder);
  update::finish_launcher_release(folder, config());
  EXPECT_FALSE(fs::exists(folder));
}

// The clean-up goes by file name and is not recursive: an unknown file survives, and with it the
// folder.
TEST_F(FinishRelease, AFolderWithAnotherFileLosesOnlyTheFourFiles) {
  const fs::path folder = temp_ / "torvish-release-Ab12Cd";
  fill(folder);
  test_support::write_file(folder / "notes.txt", "mine");
  update::UpdateConfig settings = config();
  settings.cleanup_pause = std::chrono::milliseconds(1);
  update::finish_launcher_release(folder, settings);
  EXPECT_EQ(test_support::list_names(folder), std::vector<std::string>{"notes.txt"});
}

// A refused folder must keep all its files, so the listing is compared with the full set and not
// just checked for being there.
TEST_F(FinishRelease, FoldersThatAreNoStagingFolderAreLeftAlone) {
  fs::create_directories(temp_ / "nested");
  const fs::path refused[] = {
      elsewhere_ / "torvish-release-Ab12Cd",   // outside the temporary folder
      temp_ / "nested" / "torvish-release-x",  // not directly in it
      temp_ / "torvish-releasX-Ab12Cd",        // wrong prefix
      temp_ / "torvish-release",               // the prefix cut short
  };
  for (const auto& folder : refused) {
    fill(folder);
    update::finish_launcher_release(folder, config());
    EXPECT_EQ(test_support::list_names(folder), kStagedFiles) << folder;
  }
  // A link is judged by its target: one in the temporary folder that leads
  // outside is refused, one elsewhere that leads to a staging folder is not.
  const fs::path outside = elsewhere_ / "torvish-release-Out1";
  fill(outside);
  fs::create_directory_symlink(outside, temp_ / "torvish-release-Link1");
  update::finish_launcher_release(temp_ / "torvish-release-Link1", config());
  EXPECT_EQ(test_support::list_names(outside), kStagedFiles);

  const fs::path staged = temp_ / "torvish-release-In1";
  fill(staged);
  fs::create_directory_symlink(staged, elsewhere_ / "link");
  update::finish_launcher_release(elsewhere_ / "link", config());
  EXPECT_FALSE(fs::exists(staged));
}

TEST(ReleaseDir, GivesTheCanonicalFolder) {
  test_support::TempDir temp;
  fs::create_directories(temp / "torvish-release-Q");
  // The "." in the middle is there to show that the result is the resolved path and not the one
  // passed in.
  const auto checked = update::check_release_dir(temp / "." / "torvish-release-Q", temp.path());
  ASSERT_TRUE(checked) << checked.error().whole();
  EXPECT_EQ(*checked, fs::canonical(temp / "torvish-release-Q"));

  const auto missing = update::check_release_dir(temp / "torvish-release-None", temp.path());
  ASSERT_FALSE(missing);
  // The system's own text for a missing file comes through unchanged.
  EXPECT_EQ(missing.error().whole(),
            std::make_error_code(std::errc::no_such_file_or_directory).message());
  const auto not_utf8 = update::check_release_dir(temp / "torvish-release-\xff", temp.path());
  EXPECT_FALSE(not_utf8);
}

}  // namespace
