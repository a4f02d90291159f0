/*
 * Checks how an Installed record is read from JSON text, stored on disk and turned into a path.
 * The tests share one record, sample(), which is parsed from object and array forms, saved and
 * loaded again, and printed compactly. Loading a file has two layers: the outer result tells
 * whether reading worked, and the optional inside tells whether there was a record. The expected
 * error texts are compared in full, so a change of wording in the reader shows up here.
 */
#include "pack/installed.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "pack/game_folder.hpp"
#include "support/golden.hpp"
#include "support/read_cases.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using pack::Build;
using pack::Installed;
using StoredInstalled = std::optional<Installed>;

const std::string kId = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

// The numbers are mods, worlds, resourcepacks and shaderpacks in that order, which is also the
// order of the array form below. They all differ, so two swapped members would not compare equal.
Installed sample() { return Installed{kId, Build{"Orchid \"Dawn\"", "1.4.0"}, 12, 3, 2, 1}; }

TEST(InstalledRecord, ReadsBothFormsAndRequiresEveryMember) {
  struct Case {
    std::string text;
    std::string error;  // empty when the record reads as sample()
  };
  // Raw strings keep the backslashes, so the parser sees escaped quotes and has to turn them back
  // into the name used by sample().
  const std::string build = R"("build":{"name":"Orchid \"Dawn\"","version":"1.4.0"})";
  const std::string counts = R"("mods":12,"worlds":3,"resourcepacks":2,"shaderpacks":1)";
  // Objects may list members in any order and carry unknown ones, while arrays go by position and
  // need the exact length, for the nested build too. Counts must be written as non-negative
  // integers: 1.0 and 1e3 are refused although their values are whole. In the last case the first
  // object takes 181 characters and a space follows, so the second brace stands at column 183.
  const Case cases[] = {
      {"{\"id\":\"" + kId + "\"," + build + "," + counts + "}", ""},
      {"{" + counts + ",\"extra\":[1]," + build + ",\"id\":\"" + kId + "\"}", ""},
      {"[\"" + kId + R"(",["Orchid \"Dawn\"","1.4.0"],12,3,2,1])", ""},
      {"{" + build + "," + counts + "}", "missing field `id`"},
      {"{\"id\":\"" + kId + "\"," + counts + "}", "missing field `build`"},
      {"{\"id\":\"" + kId + R"(","build":{"name":"n"},)" + counts + "}", "missing field `version`"},
      {"{\"id\":\"" + kId + "\"," + build + R"(,"mods":12,"worlds":3,"resourcepacks":2})",
       "missing field `shaderpacks`"},
      {"{\"id\":\"" + kId + "\"," + build +
           R"(,"mods":null,"worlds":3,"resourcepacks":2,)"
           R"("shaderpacks":1})",
       "invalid type: null, expected u64"},
      {"{\"id\":null," + build + "," + counts + "}", "invalid type: null, expected a string"},
      {"[\"" + kId + R"(",["n","v"],12,3,2])",
       "invalid length 5, expected struct Installed with 6 elements"},
      {"[\"" + kId + R"(",["n"],12,3,2,1])",
       "invalid length 1, expected struct Build with 2 elements"},
      {R"("text")", "invalid type: string \"text\", expected struct Installed"},
      {"null", "invalid type: null, expected struct Installed"},
      {"{\"id\":\"" + kId + "\",\"id\":\"" + kId + "\"," + build + "," + counts + "}",
       "duplicate field `id`"},
      {"[\"" + kId + R"(",["Orchid \"Dawn\"","1.4.0"],12,3,2,1,0])",
       "invalid length 7, expected struct Installed with 6 elements"},
      {"[\"" + kId + R"(",["n","v","w"],12,3,2,1])",
       "invalid length 3, expected struct Build with 2 elements"},
      {"{\"id\":\"" + kId + "\"," + build + R"(,"mods":-1,"worlds":3,"resourcepacks":2,"shaderpacks":1})",
       "invalid value: integer `-1`, expected u64"},
      {"{\"id\":\"" + kId + "\"," + build + R"(,"mods":1.0,"worlds":3,"resourcepacks":2,"shaderpacks":1})",
       "invalid type: floating point `1`, expected u64"},
      {"{\"id\":\"" + kId + "\"," + build + R"(,"mods":1e3,"worlds":3,"resourcepacks":2,"shaderpacks":1})",
       "invalid type: floating point `1000`, expected u64"},
      {"{\"id\":\"" + kId + "\"," + build + "," + counts + "} {}",
       "parse error at line 1, column 183: syntax error while parsing value - unexpected '{'; "
       "expected end of input"},
  };
  for (const auto& c : cases) {
    test_support::expect_read_case(storage::parse_record<Installed>(c.text), sample(), c.error,
                                   c.text);
  }
}

TEST(InstalledRecord, UpperCaseIdIsKeptLowerCased) {
  // The largest unsigned 64-bit number checks that counts do not pass through a signed or floating
  // point type, which could not hold it exactly.
  auto read = storage::parse_record<Installed>(
      R"({"id":"9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08",)"
      R"("build":{"name":"Orchid","version":"1"},"mods":0,"worlds":0,"resourcepacks":0,)"
      R"("shaderpacks":18446744073709551615})");
  ASSERT_TRUE(read) << read.error().whole();
  EXPECT_EQ(read->id, kId);
  EXPECT_EQ(read->shaderpacks, UINT64_MAX);
}

TEST(InstalledRecord, StoredFileRoundTripsInItsPrettyForm) {
  test_support::TempDir dir;
  // The test creates none of these folders itself, so the save has to make them.
  const fs::path path = dir / "instances" / kId / pack::kInstalledFileName;
  ASSERT_TRUE(storage::save_json_file(path, StoredInstalled(sample())));
  EXPECT_GOLDEN("installed.json", test_support::read_file(path));

  auto loaded = storage::load_json_file<StoredInstalled>(path);
  ASSERT_TRUE(loaded) << loaded.error().whole();
  // Comparing the optional with a plain record also fails when it is empty, so this covers a file
  // wrongly read as no record.
  EXPECT_EQ(*loaded, sample());
}

TEST(InstalledRecord, MissingOrNullFileIsNoRecord) {
  test_support::TempDir dir;
  const fs::path path = dir / pack::kActiveBuildFileName;
  auto missing = storage::load_json_file<StoredInstalled>(path);
  ASSERT_TRUE(missing) << missing.error().whole();
  EXPECT_EQ(*missing, std::nullopt);
  // Loading must not leave a file behind, or a mere look would create one.
  EXPECT_FALSE(fs::exists(path));

  // The line breaks around null show that surrounding whitespace does not matter.
  test_support::write_file(path, "\nnull\n");
  auto null = storage::load_json_file<StoredInstalled>(path);
  ASSERT_TRUE(null) << null.error().whole();
  EXPECT_EQ(*null, std::nullopt);

  // An empty object is a damaged record and not an absent one, so it must fail instead of giving
  // nullopt.
  test_support::write_file(path, "{}");
  auto empty = storage::load_json_file<StoredInstalled>(path);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().whole(), "Не читается файл " + path.string() + ": missing field `id`");
}

TEST(InstalledRecord, FreeValueListsMembersByKey) {
  auto text = storage::to_compact_json(pack::installed_to_value(sample()));
  ASSERT_TRUE(text);
  // Keys come out in alphabetical order here, with worlds last, unlike the order in which sample()
  // is filled.
  EXPECT_EQ(*text, R"({"build":{"name":"Orchid \"Dawn\"","version":"1.4.0"},"id":")" + kId +
                       R"(","mods":12,"resourcepacks":2,"shaderpacks":1,"worlds":3})");
}

TEST(InstalledRecord, GameFolderLiesInTheInstanceNamedById) {
  EXPECT_EQ(pack::instance_game_dir("/data", sample()),
            fs::path("/data") / "instances" / kId / "game");
}

}  // namespace
