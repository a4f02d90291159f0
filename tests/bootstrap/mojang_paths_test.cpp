/*
 * Feeds slash-separated text to bootstrap::join_relative_path and checks that plain components
 * become a filesystem path in the same order, while the refused forms share one error text.
 */
#include "bootstrap/mojang_paths.hpp"

#include <gtest/gtest.h>

namespace {

TEST(JoinRelativePath, SafeComponentsAreJoinedInOrder) {
  auto joined = bootstrap::join_relative_path("bin/javaw.exe");
  ASSERT_TRUE(joined);
  EXPECT_EQ(*joined, std::filesystem::path("bin") / "javaw.exe");
  auto single = bootstrap::join_relative_path("release");
  ASSERT_TRUE(single);
  EXPECT_EQ(*single, std::filesystem::path("release"));
}

TEST(JoinRelativePath, UnsafePathsAreRefused) {
  // The last few entries are refused on whichever system runs the test, although names such as
  // "lib/con" trouble only Windows.
  for (const char* refused : {"", "/bin", "bin/", "a//b", "../x", "a/./b", "a/..", "C:/x",
                              "a\\b", "lib/con", "lib/x.", "a/b?c"}) {
    auto joined = bootstrap::join_relative_path(refused);
    ASSERT_FALSE(joined) << refused;
    EXPECT_EQ(joined.error().whole(), "Недопустимый путь файла Minecraft.") << refused;
  }
}

}  // namespace
