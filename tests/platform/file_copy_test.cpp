/*
 * Checks copying through a temporary file, and the making of private folders, with the umask set
 * so that it would spoil a mode left to it. A copy goes through four steps in order: create the
 * temporary file beside the target, fill it, flush it, and commit it under its final name.
 */
#include "platform/file_copy.hpp"
#include "platform/temp_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/unique_folder.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// lstat looks at a link itself and not at its target; the mask drops the file type and keeps the
// permission and special bits.
unsigned mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(FileCopy, ACopyTakesTheModeItIsGivenWhateverTheUmask) {
  test_support::TempDir dir;
  const std::string content(200000, 'c');
  test_support::write_file(dir / "source", content);
  // Under this mask a plain creation with 0755 would end as 0700.
  const mode_t old_mask = ::umask(077);
  for (const unsigned mode : {0755u, 0700u, 0644u}) {
    auto copy = platform::TempFile::create_in(dir.path(), mode, ".torvish-");
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->path().filename().native().starts_with(".torvish-"));
    // Nine characters of prefix and six that vary.
    EXPECT_EQ(copy->path().filename().native().size(), 15u);
    ASSERT_TRUE(platform::copy_file_into(dir / "source", *copy));
    ASSERT_TRUE(copy->flush());
    // From the second round on the target already exists, so the commit must replace it, mode
    // included.
    ASSERT_TRUE(copy->commit(dir / "target"));
    EXPECT_EQ(platform::file_mode(dir / "target").value(), mode);
    EXPECT_EQ(test_support::read_file(dir / "target"), content);
  }
  ::umask(old_mask);
  EXPECT_TRUE(platform::sync_folder(dir.path()));
  EXPECT_FALSE(platform::sync_folder(dir / "missing"));
  auto copy = platform::TempFile::create_in(dir.path());
  ASSERT_TRUE(copy);
  EXPECT_FALSE(platform::copy_file_into(dir / "missing", *copy));
}

TEST(UniqueFolder, MakesAPrivateFolderWithAFreshName) {
  test_support::TempDir dir;
  // With nothing masked, the 0700 checked below must come from the call itself.
  const mode_t old_mask = ::umask(0);
  auto first = platform::create_unique_private_folder(dir.path(), "torvish-release-");
  auto second = platform::create_unique_private_folder(dir.path(), "torvish-release-");
  ::umask(old_mask);
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  for (const auto& folder : {*first, *second}) {
    EXPECT_EQ(folder.parent_path(), dir.path());
    EXPECT_TRUE(folder.filename().native().starts_with("torvish-release-"));
    EXPECT_EQ(folder.filename().native().size(), 22u);
    EXPECT_EQ(mode_of(folder), 0700u);
  }
  EXPECT_FALSE(platform::create_unique_private_folder(dir / "missing", "x-"));
}

}  // namespace
