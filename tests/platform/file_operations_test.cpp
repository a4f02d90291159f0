/*
 * Checks that differently written paths to one folder resolve to the same canonical path, and that
 * a missing one fails with its path and the system's text.
 */
#include "platform/file_operations.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

TEST(CanonicalPath, LinksDotsAndTrailingSeparatorsResolve) {
  test_support::TempDir dir;
  fs::create_directories(dir / "real" / "inner");
  fs::create_directory_symlink(dir / "real", dir / "link");
  // The temporary folder may itself lie behind a link, so the expected path is resolved as well.
  const fs::path real = fs::canonical(dir / "real" / "inner");
  for (const fs::path& written : {dir / "link" / "inner", dir / "real" / "inner" / "",
                                  dir / "real" / "." / "inner" / ".." / "inner"}) {
    auto canonical = platform::canonical_path(written);
    ASSERT_TRUE(canonical) << written;
    EXPECT_EQ(*canonical, real);
  }
  auto missing = platform::canonical_path(dir / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().whole(),
            (dir / "missing").string() + ": " +
                std::make_error_code(std::errc::no_such_file_or_directory).message());
}

}  // namespace
