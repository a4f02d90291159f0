/*
 * Checks that folders and files meant for the user alone end with modes 0700 and 0600, whether
 * they are made anew or were there before with wider ones. Each table row names a path and what
 * must hold after the call. The two functions differ on links: the one for folders follows them,
 * the one for files refuses them.
 */
#include "platform/files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// status follows links, so a link would show the mode of what it points to.
fs::perms mode_of(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

TEST(OwnerOnlyFolders, NewFoldersAndTheFolderItselfAreTheUsersAlone) {
  test_support::TempDir dir;
  fs::create_directories(dir / "open" / "data");
  // The parent gets 0755 and the folder inside it 0777, so narrowing the inner one can be told
  // from touching the parent.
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
  // The kept modes are read while this table is built, before the first call, so they show the
  // state to compare with.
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
    // For new/local/data all three levels are listed, since a parent made on the way must be as
    // private as the last folder.
    for (const auto& folder : c.owner_only) {
      EXPECT_EQ(mode_of(folder), fs::perms::owner_all) << c.what << ": " << folder;
    }
    EXPECT_EQ(mode_of(c.kept), c.kept_mode) << c.what;
  }

  // A regular file in the way gives the same error whether it is the last part of the path or a
  // parent.
  EXPECT_EQ(platform::create_owner_only_folders(dir / "file").error(),
            std::make_error_code(std::errc::not_a_directory));
  EXPECT_EQ(platform::create_owner_only_folders(dir / "file" / "data").error(),
            std::make_error_code(std::errc::not_a_directory));
  // An empty path is refused and doesn't count as nothing to do.
  EXPECT_FALSE(platform::create_owner_only_folders({}));
}

TEST(OwnerOnlyFile, IsMadeOrNarrowedToTheUserAloneAndKeepsWhatItHolds) {
  test_support::TempDir dir;
  test_support::write_file(dir / "open", "kept");
  // All bits are set, the execute bits too, so ending at exactly 0600 means the owner's own
  // execute bit is dropped as well.
  fs::permissions(dir / "open", fs::perms::all);
  test_support::write_file(dir / "private", "kept too");
  fs::permissions(dir / "private", fs::perms::owner_read | fs::perms::owner_write);
  struct Case {
    const char* what;
    fs::path file;
    std::string contents;
  };
  const Case cases[] = {
      {"a missing file is made empty", dir / "new", ""},
      {"an open file of ours is narrowed", dir / "open", "kept"},
      {"a private file stays as it is", dir / "private", "kept too"},
  };
  for (const auto& c : cases) {
    const auto made = platform::create_owner_only_file(c.file);
    ASSERT_TRUE(made) << c.what << ": " << made.error().message();
    EXPECT_EQ(mode_of(c.file), fs::perms::owner_read | fs::perms::owner_write) << c.what;
    // The contents are compared after the call because opening an existing file must not cut it to
    // nothing.
    EXPECT_EQ(test_support::read_file(c.file), c.contents) << c.what;
  }
}

TEST(OwnerOnlyFile, RefusesALinkAFolderAndAMissingFolder) {
  test_support::TempDir dir;
  test_support::write_file(dir / "target", "elsewhere");
  // The target is left wide open so that a call reaching it through the link would show as a
  // changed mode.
  fs::permissions(dir / "target", fs::perms::all);
  fs::create_symlink(dir / "target", dir / "link");
  fs::create_directory(dir / "folder");
  struct Case {
    const char* what;
    fs::path file;
    std::errc error;
  };
  const Case cases[] = {
      {"a link", dir / "link", std::errc::too_many_symbolic_link_levels},
      {"a folder", dir / "folder", std::errc::is_a_directory},
      {"a missing folder on the way", dir / "missing" / "file", std::errc::no_such_file_or_directory},
  };
  for (const auto& c : cases) {
    const auto made = platform::create_owner_only_file(c.file);
    ASSERT_FALSE(made) << c.what;
    EXPECT_EQ(made.error(), std::make_error_code(c.error)) << c.what;
  }
  // The refusal must come before any change of mode, so the file behind the link still has all its
  // bits.
  EXPECT_EQ(mode_of(dir / "target"), fs::perms::all);
}

}  // namespace
