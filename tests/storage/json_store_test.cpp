/*
 * Checks how a value is loaded from and saved to a JSON file, mostly through failures. Each test
 * uses its own temporary folder and an optional free JSON value, for which a missing file and a
 * stored null both read as no value. Saving goes by way of a temporary file that is renamed over
 * the target, so the tests look for an untouched target and no leftovers.
 */
#include "storage/json_store.hpp"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using FreeValue = std::optional<storage::JsonValue>;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

bool has_temporary_file(const fs::path& folder) {
  for (const auto& name : test_support::list_names(folder)) {
    if (name.starts_with(".tmp")) return true;
  }
  return false;
}

TEST(LoadJsonFile, MissingFileOrFolderGivesTheMissingValueAndCreatesNothing) {
  TempDir dir;
  auto value = storage::load_json_file<FreeValue>(dir / "nowhere" / "x.json");
  // The outer result says that loading worked; the inner optional is empty because there was
  // nothing to load.
  ASSERT_TRUE(value);
  EXPECT_FALSE(value->has_value());
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

TEST(LoadJsonFile, NullReadsAsNoValue) {
  TempDir dir;
  write_file(dir / "x.json", " null\n");
  auto value = storage::load_json_file<FreeValue>(dir / "x.json");
  ASSERT_TRUE(value);
  EXPECT_FALSE(value->has_value());
}

TEST(LoadJsonFile, UnreadableOrBrokenFilesFailWithThePath) {
  TempDir dir;
  // A folder exists, so it has to be an error and must not pass for a missing file.
  fs::create_directory(dir / "folder.json");
  write_file(dir / "empty.json", "");
  // Valid JSON followed by a second document; the reader has to reject the rest and not stop after
  // the first.
  write_file(dir / "two.json", "{} {}");
  for (const char* name : {"folder.json", "empty.json", "two.json"}) {
    auto value = storage::load_json_file<FreeValue>(dir / name);
    ASSERT_FALSE(value) << name;
    EXPECT_EQ(value.error().outermost(), "Не читается файл " + (dir / name).string());
    // The message with the path plus exactly one cause.
    EXPECT_EQ(value.error().chain().size(), 2u);
  }
}

TEST(SaveJsonFile, WritesThePrettyTextIntoNewFolders) {
  TempDir dir;
  const auto target = dir / "a" / "b" / "x.json";
  // Neither "a" nor "b" exists yet; saving has to create both.
  ASSERT_TRUE(storage::save_json_file(target, FreeValue(storage::JsonValue{{"k", 1}})));
  EXPECT_EQ(read_file(target), "{\n  \"k\": 1\n}");
  EXPECT_FALSE(has_temporary_file(target.parent_path()));
}

TEST(SaveJsonFile, SecretFilesAreOwnerOnly) {
  TempDir dir;
  const auto target = dir / "accounts.json";
  ASSERT_TRUE(storage::save_json_file(target, FreeValue(storage::JsonValue::object()),
                                      platform::kSecretFileMode));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(SaveJsonFile, FailedRenameLeavesTheTargetAndNoTemporary) {
  TempDir dir;
  // A folder that is not empty cannot be replaced by a file.
  const auto target = dir / "x.json";
  write_file(target / "keep", "old");
  auto saved = storage::save_json_file(target, FreeValue(storage::JsonValue::object()));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().outermost(), "Не сохраняется файл " + target.string());
  EXPECT_EQ(read_file(target / "keep"), "old");
  EXPECT_FALSE(has_temporary_file(dir.path()));
}

TEST(SaveJsonFile, UnwritableValueLeavesNoTemporary) {
  TempDir dir;
  const auto target = dir / "x.json";
  write_file(target, "old");
  // The byte 0xff never occurs in UTF-8, so turning the value into text fails. That error comes
  // without the path, and the old file stays.
  auto saved = storage::save_json_file(target, FreeValue(storage::JsonValue("\xff")));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().whole(), "path contains invalid UTF-8 characters");
  EXPECT_EQ(read_file(target), "old");
  EXPECT_FALSE(has_temporary_file(dir.path()));
}

TEST(JsonFileErrors, ShowPathsThatAreNotUtf8AsText) {
  TempDir dir;
  // Both a load and a rename fail on a folder that holds something.
  const auto target = dir / "bad\xff.json";
  write_file(target / "keep", "old");
  // Only the message replaces the invalid byte, with U+FFFD; the name on disk keeps it.
  const std::string shown = dir.path().string() + "/bad\uFFFD.json";

  auto loaded = storage::load_json_file<FreeValue>(target);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().outermost(), "Не читается файл " + shown);
  auto saved = storage::save_json_file(target, FreeValue(storage::JsonValue::object()));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().outermost(), "Не сохраняется файл " + shown);
}

TEST(SaveJsonFile, TargetWithoutAFolderIsRefused) {
  // Neither path ends in a file name, so there is nothing to write to.
  for (const char* target : {"", "/"}) {
    auto saved = storage::save_json_file(target, FreeValue(storage::JsonValue::object()));
    ASSERT_FALSE(saved) << target;
    EXPECT_EQ(saved.error().whole(), "Не указан рабочий каталог.");
  }
}

}  // namespace
