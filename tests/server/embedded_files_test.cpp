/*
 * Compares the web folder on disk with the files built into the program, by name and by bytes, and
 * checks that near misses of a name find nothing.
 */
#include "server/routes/embedded_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

TEST(EmbeddedFiles, EveryFileUnderWebIsEmbeddedByteForByte) {
  const fs::path root = TORVISH_WEB_DIR;
  std::size_t on_disk = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    ++on_disk;
    const std::string name = entry.path().lexically_relative(root).generic_string();
    const auto embedded = server::embedded_file(name);
    ASSERT_TRUE(embedded) << name;
    EXPECT_TRUE(*embedded == test_support::read_file(entry.path())) << name;
  }
  // The loop shows that no file on disk is missing; equal counts rule out an embedded entry with
  // no file behind it.
  EXPECT_EQ(server::embedded_files().size(), on_disk);
}

TEST(EmbeddedFiles, UnknownNamesHaveNoBytes) {
  for (const char* name : {"", "missing.html", "/site.html", "SITE.HTML"}) {
    EXPECT_FALSE(server::embedded_file(name)) << name;
  }
}

}  // namespace
