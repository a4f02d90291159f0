/*
 * Compares the files found under the web folder at run time with what the server hands out. At the
 * lower layer, a file's relative name must give exactly its bytes, and the number of embedded
 * files must equal the number on disk. One layer up, a name gives a content type, and a request
 * path with its leading slash gives bytes and type together. Pages ending in .html are embedded
 * too but are not found as static assets.
 */
#include "server/routes/embedded_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "server/routes/embedded_assets.hpp"

#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

TEST(EmbeddedFiles, EveryFileUnderWebIsEmbeddedByteForByte) {
  const fs::path root = TORVISH_WEB_DIR;
  std::size_t on_disk = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    ++on_disk;
    // The name is relative to the root and uses forward slashes on every platform, so a nested
    // file is looked up as app/page.js.
    const std::string name = entry.path().lexically_relative(root).generic_string();
    const auto embedded = server::embedded_file(name);
    ASSERT_TRUE(embedded) << name;
    EXPECT_TRUE(*embedded == test_support::read_file(entry.path())) << name;
  }
  // The loop proves that no file on disk is missing from the binary; equal counts also rule out an
  // extra entry left from a file since removed.
  EXPECT_EQ(server::embedded_files().size(), on_disk);
}

TEST(EmbeddedFiles, UnknownNamesHaveNoBytes) {
  // The leading slash belongs to request paths, not to embedded names, and letter case counts.
  for (const char* name : {"", "missing.html", "/site.html", "SITE.HTML"}) {
    EXPECT_FALSE(server::embedded_file(name)) << name;
  }
}

TEST(EmbeddedAssets, TheContentTypeComesFromTheExtension) {
  const std::string script = "text/javascript; charset=utf-8";
  const std::string styles = "text/css; charset=utf-8";
  const struct {
    const char* name;
    std::optional<std::string> content_type;
  } cases[] = {
      {"app.js", script},
      {"app/page.js", script},
      {"player.preview.js", script},
      {"app.css", styles},
      {"site-mark.svg", "image/svg+xml"},
      {"favicon.ico", "image/x-icon"},
      {"torvish-icon.png", "image/png"},
      {"corvantis.jpg", "image/jpeg"},
      {"river-keeper.webp", "image/webp"},
      {"launcher.html", std::nullopt},
      {"package.json", std::nullopt},
      {"app.JS", std::nullopt},
      {"app.js.map", std::nullopt},
      {"app", std::nullopt},
      {"app.d/page", std::nullopt},
      {"", std::nullopt},
  };
  // Only what follows the last dot of the file name decides: app.js.map counts as .map, and the
  // dot in app.d/page belongs to a folder.
  for (const auto& test : cases) {
    const auto type = server::asset_content_type(test.name);
    EXPECT_EQ(type ? std::optional<std::string>(*type) : std::nullopt, test.content_type)
        << test.name;
  }
}

// A file added under web/ of a kind without a content type would be missing
// from the page; the two pages are served by their own routes instead.
TEST(EmbeddedAssets, EveryFileUnderWebButThePagesIsServedAtItsName) {
  const fs::path root = TORVISH_WEB_DIR;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().lexically_relative(root).generic_string();
    const auto asset = server::find_static_asset("/" + name);
    if (entry.path().extension() == ".html") {
      EXPECT_FALSE(asset) << name;
      continue;
    }
    ASSERT_TRUE(asset) << name;
    EXPECT_EQ(asset->content_type, server::asset_content_type(name)) << name;
    EXPECT_TRUE(asset->bytes == test_support::read_file(entry.path())) << name;
  }
}

TEST(EmbeddedAssets, OnlyTheExactNameOfAFileIsServed) {
  // Paths are compared as text, without resolving dot segments: /../web/app.js would lead back to
  // a real file if they were resolved.
  for (const char* path : {"app.js", "/", "//app.js", "/./app.js", "/app.js/", "/missing.js",
                           "/APP.JS", "/site.html", "/launcher.html", "/../web/app.js"}) {
    EXPECT_FALSE(server::find_static_asset(path)) << path;
  }
}

}  // namespace
