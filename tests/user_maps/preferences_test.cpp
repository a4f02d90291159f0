/*
 * Checks how the chosen map folder and version are read from JSON text and kept in a file. The
 * first test parses records directly, the next two go through `load_json_file` and
 * `save_json_file` in a temporary folder, and the last reads the body that carries a folder alone.
 * Error texts are compared whole, so a change of wording fails here.
 */
#include "user_maps/preferences.hpp"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/golden.hpp"
#include "support/read_cases.hpp"
#include "support/temp_dir.hpp"
#include "user_maps/map_folder.hpp"

namespace {

namespace fs = std::filesystem;
using user_maps::Preferences;

// A record may be an object or an array in the order folder, version. Object keys come in any
// order, unknown ones are ignored, and null or absence leaves a field unset. A short array fills
// from the front, so one element sets just the folder; three elements are refused.
TEST(MapPreferences, ReadForms) {
  struct Case {
    std::string text;
    Preferences read;
    std::string error;  // empty when the record reads
  };
  const Preferences both{fs::path("/home/u/maps"), "1.21.1"};
  const Case cases[] = {
      {"{}", {}, ""},
      {R"({"folder":null,"version":null})", {}, ""},
      {R"({"version":"1.21.1","folder":"/home/u/maps","other":1})", both, ""},
      {R"({"version":"1.20.1"})", {std::nullopt, "1.20.1"}, ""},
      {"[]", {}, ""},
      {R"(["/home/u/maps"])", {fs::path("/home/u/maps"), std::nullopt}, ""},
      {R"(["/home/u/maps","1.21.1"])", both, ""},
      {R"([null,"1.21.1"])", {std::nullopt, "1.21.1"}, ""},
      {R"(["a","b","c"])", {}, "invalid length 3, expected struct Preferences with 2 elements"},
      {R"({"folder":5})", {}, "invalid type: integer `5`, expected path string"},
      {R"({"version":["1.21.1"]})", {}, "invalid type: sequence, expected a string"},
      {R"({"folder":"a","folder":"b"})", {}, "duplicate field `folder`"},
      {"null", {}, "invalid type: null, expected struct Preferences"},
  };
  for (const auto& c : cases) {
    test_support::expect_read_case(storage::parse_record<Preferences>(c.text), c.read, c.error,
                                   c.text);
  }
}

TEST(MapPreferences, MissingFileIsNothingChosenAndIsWrittenWithNulls) {
  test_support::TempDir dir;
  const fs::path path = dir / user_maps::kPreferencesFileName;
  auto missing = storage::load_json_file<Preferences>(path);
  ASSERT_TRUE(missing) << missing.error().whole();
  EXPECT_EQ(*missing, Preferences{});
  // Loading gives the defaults without creating the file; the save below is what first writes it.
  EXPECT_FALSE(fs::exists(path));

  ASSERT_TRUE(storage::save_json_file(path, *missing));
  EXPECT_GOLDEN("map-preferences-empty.json", test_support::read_file(path));

  // Saves over the existing file, with a folder name outside ASCII that must come back unchanged.
  const Preferences chosen{dir / "Мои карты", "1.21.1"};
  ASSERT_TRUE(storage::save_json_file(path, chosen));
  auto loaded = storage::load_json_file<Preferences>(path);
  ASSERT_TRUE(loaded) << loaded.error().whole();
  EXPECT_EQ(*loaded, chosen);
}

TEST(MapPreferences, AFolderThatIsNotUnicodeIsNotSavedAndTheFileStays) {
  test_support::TempDir dir;
  const fs::path path = dir / user_maps::kPreferencesFileName;
  // The earlier content shows whether a failed save touched the file.
  test_support::write_file(path, "{}");
  auto saved = storage::save_json_file(path, Preferences{dir / "maps\xff", std::nullopt});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().whole(), "path contains invalid UTF-8 characters");
  EXPECT_EQ(test_support::read_file(path), "{}");
  // The listing also proves that the failed save left no partial or temporary file beside the old
  // one.
  EXPECT_EQ(test_support::list_names(dir.path()), std::vector<std::string>{"maps.json"});
}

// Here the folder must be given: null, absence and an empty array, which `Preferences` reads as
// nothing chosen, are errors. Unknown keys such as "x" are still ignored, and parsing doesn't ask
// whether the folder exists.
TEST(MapFolderBody, FolderIsRequiredText) {
  auto read = storage::parse_record<user_maps::MapFolder>(R"({"folder":"D:/maps","x":0})");
  ASSERT_TRUE(read) << read.error().whole();
  EXPECT_EQ(read->folder, fs::path("D:/maps"));
  const std::pair<const char*, const char*> refused[] = {
      {"{}", "missing field `folder`"},
      {R"({"folder":null})", "invalid type: null, expected path string"},
      {"[]", "invalid length 0, expected struct MapFolder with 1 element"},
  };
  for (const auto& [text, error] : refused) {
    auto body = storage::parse_record<user_maps::MapFolder>(text);
    ASSERT_FALSE(body) << text;
    EXPECT_EQ(body.error().whole(), error) << text;
  }
}

}  // namespace
