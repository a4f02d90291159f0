/*
 * Exercises reading Settings from JSON and writing them back. The first test passes its own
 * defaults to deserialize_settings; parse_record and load_json_file are given none, so the tests
 * that read partial records through them compare with default_settings(). Writing goes through
 * save_json_file and through settings_to_value, and the two order the members differently. Tests
 * that touch the disk work in a TempDir of their own.
 */
#include "settings/settings.hpp"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "settings/defaults.hpp"
#include "support/golden.hpp"
#include "support/read_cases.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using settings::Settings;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// Serves as the fallback for reading and as a complete record for writing, so these expectations
// hold on a machine whose own default paths differ.
const Settings kDefaults{"/opt/launcher/harbor-pack.zip", "/home/u/.minecraft", "java", 4096};

TEST(SettingsRecord, MissingMembersTakeTheDefaultsAndPresentOnesTheirType) {
  struct Case {
    std::string text;
    Settings read;
    std::string error;  // empty when the record reads
  };
  const Settings all{"/a.zip", "/mc", "/jdk/bin/java", 2048};
  // An object fills members by name, an array by position: ["/a.zip","/mc"] sets archive and
  // minecraft and leaves java and memory at the defaults. Too many elements is an error, too few
  // is not. Memory must be a JSON integer that fits 32 unsigned bits, so 2048.0 fails although it
  // is whole, and an explicit null is a wrong type rather than a gap.
  const Case cases[] = {
      {"{}", kDefaults, ""},
      {"[]", kDefaults, ""},
      {R"({"memory":2048})", {kDefaults.archive, kDefaults.minecraft, kDefaults.java, 2048}, ""},
      {R"({"java":"/jdk/bin/java","unknown":null,"memory":2048,"minecraft":"/mc",)"
       R"("archive":"/a.zip"})",
       all, ""},
      {R"(["/a.zip","/mc"])", {"/a.zip", "/mc", kDefaults.java, kDefaults.memory}, ""},
      {R"(["/a.zip","/mc","/jdk/bin/java",2048])", all, ""},
      {R"({"memory":4294967295})",
       {kDefaults.archive, kDefaults.minecraft, kDefaults.java, 4294967295u},
       ""},
      {R"(["/a.zip","/mc","/jdk/bin/java",2048,0])",
       {},
       "invalid length 5, expected struct Settings with 4 elements"},
      {R"({"memory":"2048"})", {}, "invalid type: string \"2048\", expected u32"},
      {R"({"memory":2048.5})", {}, "invalid type: floating point `2048.5`, expected u32"},
      {R"({"memory":2048.0})", {}, "invalid type: floating point `2048`, expected u32"},
      {R"({"memory":-1})", {}, "invalid value: integer `-1`, expected u32"},
      {R"({"memory":4294967296})", {}, "invalid value: integer `4294967296`, expected u32"},
      {R"({"memory":null})", {}, "invalid type: null, expected u32"},
      {R"({"archive":null})", {}, "invalid type: null, expected path string"},
      {R"({"java":["java"]})", {}, "invalid type: sequence, expected path string"},
      {R"([null])", {}, "invalid type: null, expected path string"},
      {R"("settings")", {}, "invalid type: string \"settings\", expected struct Settings"},
  };
  for (const auto& c : cases) {
    auto value = storage::parse_json(c.text);
    ASSERT_TRUE(value) << c.text;
    test_support::expect_read_case(settings::deserialize_settings(*value, kDefaults), c.read,
                                   c.error, c.text);
  }
}

TEST(SettingsRecord, RequestBodiesAndFilesFillGapsFromThisMachinesDefaults) {
  const Settings defaults = settings::default_settings();
  auto body = storage::parse_record<Settings>(R"({"memory":6144})");
  ASSERT_TRUE(body) << body.error().whole();
  EXPECT_EQ(*body, (Settings{defaults.archive, defaults.minecraft, defaults.java, 6144}));

  TempDir dir;
  const fs::path path = dir / settings::kSettingsFileName;
  auto missing = storage::load_json_file<Settings>(path);
  ASSERT_TRUE(missing) << missing.error().whole();
  EXPECT_EQ(*missing, defaults);
  // Loading a missing file gives the defaults without creating the file.
  EXPECT_FALSE(fs::exists(path));

  // White space after the record is allowed, and the file has to give the same record as the
  // request body above.
  write_file(path, "{\"memory\":6144}\n\t \n");
  auto only_memory = storage::load_json_file<Settings>(path);
  ASSERT_TRUE(only_memory) << only_memory.error().whole();
  EXPECT_EQ(*only_memory, *body);
}

TEST(SettingsRecord, BrokenFilesFailWithThePath) {
  TempDir dir;
  const fs::path path = dir / settings::kSettingsFileName;
  const std::pair<const char*, const char*> cases[] = {
      {"null", "invalid type: null, expected struct Settings"},
      {R"({"memory":2048,"memory":4096})", "duplicate field `memory`"},
  };
  // A missing file gives defaults, but one that holds null is broken. The message names the file
  // first and the cause after it.
  for (const auto& [text, cause] : cases) {
    write_file(path, text);
    auto loaded = storage::load_json_file<Settings>(path);
    ASSERT_FALSE(loaded) << text;
    EXPECT_EQ(loaded.error().whole(), "Не читается файл " + path.string() + ": " + cause);
  }
}

TEST(SettingsRecord, StoredFileIsPrettyInDeclarationOrderAndDropsUnknownMembers) {
  TempDir dir;
  const fs::path path = dir / "data" / settings::kSettingsFileName;
  write_file(path,
             R"({"theme":"dark","memory":6144,"java":"java","minecraft":"/home/u/.minecraft",)"
             R"("archive":"/home/u/Торвиш/harbor-pack.zip"})");
  auto loaded = storage::load_json_file<Settings>(path);
  ASSERT_TRUE(loaded) << loaded.error().whole();
  // Saving over the file just read drops theme, since Settings has no member to hold it. The
  // golden text also fixes how the non-ASCII archive path is written.
  ASSERT_TRUE(storage::save_json_file(path, *loaded));
  EXPECT_GOLDEN("settings.json", read_file(path));
}

TEST(SettingsRecord, FreeValueListsMembersByKey) {
  auto value = settings::settings_to_value(kDefaults);
  // java comes before minecraft here, while the array form puts minecraft second.
  ASSERT_TRUE(value) << value.error().whole();
  EXPECT_EQ(storage::to_compact_json(*value).value_or(""),
            R"({"archive":"/opt/launcher/harbor-pack.zip","java":"java","memory":4096,)"
            R"("minecraft":"/home/u/.minecraft"})");
}

TEST(SettingsRecord, PathsThatAreNotUnicodeAreNeitherShownNorSaved) {
  Settings broken = kDefaults;
  // The byte 0xff does not occur in valid UTF-8; the slash after it ends the hex escape.
  broken.minecraft = "/home/\xff/.minecraft";
  auto value = settings::settings_to_value(broken);
  ASSERT_FALSE(value);
  EXPECT_EQ(value.error().whole(), "path contains invalid UTF-8 characters");

  TempDir dir;
  const fs::path path = dir / settings::kSettingsFileName;
  // Known content has to exist first, so the checks below can tell a refused save from one that
  // truncated the file. The listing then shows that no temporary file is left beside it.
  write_file(path, "{}");
  auto saved = storage::save_json_file(path, broken);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().whole(), "path contains invalid UTF-8 characters");
  EXPECT_EQ(read_file(path), "{}");
  EXPECT_EQ(test_support::list_names(dir.path()), std::vector<std::string>{"settings.json"});
}

}  // namespace
