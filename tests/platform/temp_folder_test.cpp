/*
 * Checks the life of a temporary folder, from creation to deletion, commit or move, and the tree
 * removal and flushing functions beside it. Ownership is shown through the path: after a commit or
 * a move the old value has an empty path and its destruction deletes nothing. The deletion tests
 * place links to an outside folder in the tree and then read that folder's file, to prove that
 * links are removed and not followed. Many checks stand after an inner block, since the destructor
 * does its work at the block's end.
 */
#include "platform/temp_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/descriptor_limit.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::TempFolder;

// A tree with nested folders, a file without write permission, and links
// out of the tree to a file and a folder that must survive its deletion.
void fill_with_links(const fs::path& folder, const fs::path& outside) {
  // No folder is made beforehand, so this relies on write_file creating the missing parents.
  test_support::write_file(folder / "game" / "mods" / "a.jar", "jar");
  test_support::write_file(folder / "game" / "deep" / "er" / "est" / "x", "x");
  // On POSIX, deleting a file needs write permission on its folder and not on the file, so this
  // mode must not stop the removal.
  fs::permissions(folder / "game" / "mods" / "a.jar", fs::perms::owner_read);
  fs::create_directory_symlink(outside, folder / "game" / "folder-link");
  fs::create_symlink(outside / "keep.txt", folder / "game" / "file-link");
  // Its target does not exist. A removal that asked about the target instead of the link would
  // take it for missing and leave the folder non-empty.
  fs::create_symlink(folder / "nowhere", folder / "dangling");
}

TEST(TempFolder, IsNamedByItsPrefixAndSixLettersOrDigitsInItsParent) {
  test_support::TempDir dir;
  auto first = TempFolder::create_in(dir.path(), ".import-");
  auto second = TempFolder::create_in(dir.path(), ".import-");
  ASSERT_TRUE(first && second);
  for (const TempFolder* folder : {&*first, &*second}) {
    EXPECT_EQ(folder->path().parent_path(), dir.path());
    const std::string name = folder->path().filename();
    // The prefix has 8 characters and the random part 6, which makes 14; the loop below starts at
    // index 8 for the same reason.
    ASSERT_EQ(name.size(), 14u) << name;
    EXPECT_TRUE(name.starts_with(".import-"));
    for (char c : name.substr(8)) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << name;
    // symlink_status looks at the path itself, so a link to a directory would not pass.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder->path())));
  }
  EXPECT_NE(first->path(), second->path());
}

TEST(TempFolder, DroppedFolderGoesWithItsTreeButNotWhatLinksPointTo) {
  test_support::TempDir dir;
  test_support::write_file(dir / "outside" / "keep.txt", "kept");
  // Kept outside the block because the path is needed after the folder object is gone.
  fs::path made;
  {
    auto folder = TempFolder::create_in(dir.path(), ".setup-");
    ASSERT_TRUE(folder);
    made = folder->path();
    fill_with_links(made, dir / "outside");
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(made)));
  EXPECT_EQ(test_support::list_names(dir.path()), std::vector<std::string>{"outside"});
  EXPECT_EQ(test_support::read_file(dir / "outside" / "keep.txt"), "kept");
}

TEST(TempFolder, CommittedFolderStaysUnderItsNewName) {
  test_support::TempDir dir;
  {
    auto folder = TempFolder::create_in(dir.path(), ".import-");
    ASSERT_TRUE(folder);
    test_support::write_file(folder->path() / "build.json", "{}");
    ASSERT_TRUE(folder->commit(dir / "final"));
    // The empty path marks that the object owns nothing any more, so its destructor must leave the
    // committed folder alone. The checks after the block confirm that.
    EXPECT_TRUE(folder->path().empty());
  }
  EXPECT_EQ(test_support::list_names(dir.path()), std::vector<std::string>{"final"});
  EXPECT_EQ(test_support::read_file(dir / "final" / "build.json"), "{}");
}

TEST(TempFolder, CommitNeverReplacesWhatIsThereAndTheFolderIsStillDropped) {
  struct Case {
    const char* target;  // relative to the test folder
    void (*make_target)(const fs::path&);
  };
  // An empty folder is the telling case, since a plain POSIX rename of a folder silently replaces
  // an empty one. The second case has a file in the way, and the third fails because the target's
  // parent is missing.
  const Case cases[] = {
      {"final", [](const fs::path& target) { fs::create_directory(target); }},
      {"final", [](const fs::path& target) { test_support::write_file(target, "old"); }},
      {"final/below-missing", [](const fs::path&) {}},
  };
  for (const auto& c : cases) {
    test_support::TempDir dir;
    const fs::path target = dir / c.target;
    c.make_target(target);
    // Taken before the temporary folder exists: "final" alone in the first two cases, nothing in
    // the third. The same list must come back once the folder is dropped.
    const auto before = test_support::list_names(dir.path());
    {
      auto folder = TempFolder::create_in(dir.path(), ".removed-");
      ASSERT_TRUE(folder);
      test_support::write_file(folder->path() / "x", "x");
      EXPECT_FALSE(folder->commit(target)) << c.target;
      // A failed commit keeps both the path and the contents, so the object still owns the folder
      // and deletes it at the block's end.
      EXPECT_TRUE(fs::exists(folder->path() / "x")) << c.target;
    }
    EXPECT_EQ(test_support::list_names(dir.path()), before) << c.target;
  }
}

TEST(TempFolder, MovedFromValueLeavesTheFolderToTheNewOwner) {
  test_support::TempDir dir;
  auto created = TempFolder::create_in(dir.path(), ".map-");
  ASSERT_TRUE(created);
  // The optional lets the test destroy the new owner at a chosen point with reset.
  std::optional<TempFolder> owner(std::move(*created));
  EXPECT_TRUE(created->path().empty());
  EXPECT_TRUE(fs::is_directory(owner->path()));
  owner.reset();
  EXPECT_TRUE(test_support::list_names(dir.path()).empty());
}

TEST(TempFolder, MissingParentIsAnErrorNamingTheFolderItWouldMake) {
  test_support::TempDir dir;
  auto folder = TempFolder::create_in(dir / "missing", ".tmp");
  ASSERT_FALSE(folder);
  const std::string whole = folder.error().whole();
  // Only the start is compared, so the random letters that may follow the prefix do not matter.
  EXPECT_TRUE(whole.starts_with((dir / "missing" / ".tmp").string())) << whole;
  EXPECT_TRUE(
      whole.ends_with(": " + std::make_error_code(std::errc::no_such_file_or_directory).message()))
      << whole;
}

TEST(RemoveTree, ALinkGivenAsTheTreeIsRemovedAsALink) {
  test_support::TempDir dir;
  test_support::write_file(dir / "target" / "keep.txt", "kept");
  fs::create_directory_symlink(dir / "target", dir / "link");
  ASSERT_TRUE(platform::remove_tree(dir / "link"));
  EXPECT_EQ(test_support::list_names(dir.path()), std::vector<std::string>{"target"});
  EXPECT_EQ(test_support::read_file(dir / "target" / "keep.txt"), "kept");
  EXPECT_TRUE(platform::remove_tree(dir / "link")) << "a missing path is no error";
}

// A tree nested deeper than the descriptors the process may hold, with a
// file and a link on every level.
fs::path make_deep_tree(const fs::path& top, int depth) {
  // Adds `depth` folders named "d" under `top` and returns the deepest. One-letter names keep the
  // paths short: 300 levels add only 600 characters, which path-based calls can still take.
  fs::create_directories(top);
  fs::path folder = top;
  for (int level = 0; level < depth; ++level) {
    folder /= "d";
    fs::create_directory(folder);
    test_support::write_file(folder / "f", "x");
    // The link points to "outside" beside `top`, so the caller's kept file is exposed to the
    // removal at every level.
    fs::create_symlink(top.parent_path() / "outside", folder / "l");
  }
  return folder;
}

TEST(RemoveTree, ATreeDeeperThanTheDescriptorLimitGoesWhole) {
  test_support::TempDir dir;
  test_support::write_file(dir / "outside" / "keep.txt", "kept");
  make_deep_tree(dir / "deep", 300);
  {
    // The limit comes after the tree is built and covers only the removal. A removal that held one
    // open descriptor per level would run out long before level 300.
    const test_support::DescriptorLimit limit(64);
    auto removed = platform::remove_tree(dir / "deep");
    ASSERT_TRUE(removed) << removed.error().whole();
  }
  EXPECT_EQ(test_support::list_names(dir.path()), std::vector<std::string>{"outside"});
  EXPECT_EQ(test_support::read_file(dir / "outside" / "keep.txt"), "kept");

  // A dropped temporary folder goes the same way.
  fs::path made;
  {
    auto created = TempFolder::create_in(dir.path(), ".import-");
    ASSERT_TRUE(created);
    std::optional<TempFolder> folder(std::move(*created));
    made = folder->path();
    make_deep_tree(made, 300);
    const test_support::DescriptorLimit limit(64);
    // The explicit reset is needed. The limit was declared after the folder, so at the block's end
    // it would be destroyed first and the folder would then be deleted without any limit in force.
    folder.reset();
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(made)));
}

TEST(SyncFolder, FlushesAFolderAndRefusesAFile) {
  test_support::TempDir dir;
  test_support::write_file(dir / "file", "x");
  EXPECT_TRUE(platform::sync_folder(dir.path()));
  EXPECT_FALSE(platform::sync_folder(dir / "file"));
  EXPECT_FALSE(platform::sync_folder(dir / "missing"));
  // Unlike sync_folder, this call accepts a path to a file.
  EXPECT_TRUE(platform::flush_file_system(dir / "file"));
  EXPECT_FALSE(platform::flush_file_system(dir / "missing"));
}

}  // namespace
