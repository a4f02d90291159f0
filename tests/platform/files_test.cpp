#include "platform/files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

fs::perms mode_of(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

TEST(OwnerOnlyFolders, NewFoldersAndTheFolderItselfAreTheUsersAlone) {
  test_support::TempDir dir;
  fs::create_directories(dir / "open" / "data");
  fs::permissions(dir / "open", fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
  fs::permissions(dir / "open" / "data", fs::perms::all);
  fs::create_directories(dir / "elsewhere");
  fs::permissions(dir / "elsewhere", fs::perms::all);
  fs::create_directory_symlink(dir / "elsewhere", dir / "linked");
  test_support::write_file(dir / "file", "not a folder");

  struct Case {
    const char* what;
    fs::path folder;
    std::vector<fs::path> owner_only;  // afterwards 0700
    fs::path kept;                     // afterwards as it was
    fs::perms kept_mode;
  };
  const Case cases[] = {
      {"missing parents are made too",
       dir / "new" / "local" / "data",
       {dir / "new", dir / "new" / "local", dir / "new" / "local" / "data"},
       dir.path(),
       mode_of(dir.path())},
      {"an open folder of ours is narrowed, its parent is not",
       dir / "open" / "data",
       {dir / "open" / "data"},
       dir / "open",
       mode_of(dir / "open")},
      {"a link is followed to the folder",
       dir / "linked",
       {dir / "elsewhere"},
       dir.path(),
       mode_of(dir.path())},
  };
  for (const auto& c : cases) {
    const auto made = platform::create_owner_only_folders(c.folder);
    ASSERT_TRUE(made) << c.what << ": " << made.error().message();
    for (const auto& folder : c.owner_only) {
      EXPECT_EQ(mode_of(folder), fs::perms::owner_all) << c.what << ": " << folder;
    }
    EXPECT_EQ(mode_of(c.kept), c.kept_mode) << c.what;
  }

  EXPECT_EQ(platform::create_owner_only_folders(dir / "file").error(),
            std::make_error_code(std::errc::not_a_directory));
  EXPECT_EQ(platform::create_owner_only_folders(dir / "file" / "data").error(),
            std::make_error_code(std::errc::not_a_directory));
  EXPECT_FALSE(platform::create_owner_only_folders({}));
}

}  // namespace
