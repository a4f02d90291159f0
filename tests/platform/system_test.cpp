/*
 * Checks random text, file type tests and the path of the running program. The file type tests run
 * over one small tree holding a file, a folder, a link to each and a missing name, so that each
 * predicate shows how it treats links.
 */
#include "platform/system.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/digest.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

TEST(SecureRandom, AlphanumericTextHasTheAskedLengthAndAlphabet) {
  auto text = platform::random_alphanumeric(600);
  ASSERT_TRUE(text);
  ASSERT_EQ(text->size(), 600u);
  // The cast is needed because isalnum is undefined for negative values, which a plain char may
  // hold.
  for (char c : *text) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
  EXPECT_NE(*text, *platform::random_alphanumeric(600));
}

TEST(SecureRandom, HexTokensAreLowercaseAndFresh) {
  auto first = platform::random_hex(32);
  auto second = platform::random_hex(32);
  ASSERT_TRUE(first && second);
  // Each byte becomes two hex digits, so 32 bytes give 64 characters.
  EXPECT_TRUE(platform::is_lowercase_hex(*first, 64)) << *first;
  EXPECT_NE(*first, *second);
}

TEST(FileTests, LinksAreFollowedOnlyWhereTheNameSaysSo) {
  test_support::TempDir dir;
  test_support::write_file(dir / "file", "x");
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "file", dir / "file-link");
  fs::create_directory_symlink(dir / "folder", dir / "folder-link");

  EXPECT_TRUE(platform::is_regular_file_following_links(dir / "file"));
  EXPECT_TRUE(platform::is_regular_file_following_links(dir / "file-link"));
  EXPECT_FALSE(platform::is_regular_file_following_links(dir / "folder"));
  EXPECT_FALSE(platform::is_regular_file_following_links(dir / "missing"));

  EXPECT_TRUE(platform::is_real_directory(dir / "folder"));
  // The link leads to a real folder, so a check that followed links would wrongly say yes here.
  EXPECT_FALSE(platform::is_real_directory(dir / "folder-link"));
  EXPECT_FALSE(platform::is_real_directory(dir / "file"));
  EXPECT_FALSE(platform::is_real_directory(dir / "missing"));

  EXPECT_TRUE(platform::is_regular_file_not_link(dir / "file"));
  EXPECT_FALSE(platform::is_regular_file_not_link(dir / "file-link"));
  EXPECT_FALSE(platform::is_regular_file_not_link(dir / "folder"));
  EXPECT_FALSE(platform::is_regular_file_not_link(dir / "missing"));
}

TEST(OwnExecutable, IsThisTestProgram) {
  auto path = platform::current_executable_path();
  ASSERT_TRUE(path);
  EXPECT_TRUE(path->is_absolute());
  // The expected name is that of the test binary, so renaming the build target means changing it
  // here too.
  EXPECT_EQ(path->filename(), "platform_tests");
}

}  // namespace
