/*
 * Reads Download, AssetIndex and optional Download records from JSON and pins both the accepted
 * forms and the exact error wording. The first three tests parse strings through read_text; the
 * last two go through a file in a temporary folder, where a missing file and a JSON null both mean
 * that there is no record. A struct may be written as an object with named fields or as an array
 * with its fields in order.
 */
#include "bootstrap/mojang_records.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/golden.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using bootstrap::Asset;
using bootstrap::AssetIndex;
using bootstrap::Download;
using MetaRecord = std::optional<Download>;

const std::string kSha1 = "a9993e364706816aba3e25717850c26c9cd0d89d";

// T stands only in the return type, so each call has to name the record it wants.
template <class T>
Result<T> read_text(const std::string& text) {
  return storage::parse_record<T>(text);
}

TEST(MojangRecords, DownloadForms) {
  struct Case {
    std::string text;
    std::string error;  // empty when the record reads
  };
  // Field order does not matter and an unknown field such as "path" is ignored, but an array must
  // have exactly three elements. 18446744073709551616 is one above UINT64_MAX, so it is read as a
  // floating point number and the error complains of that type, not of an overflow.
  const Case cases[] = {
      {R"({"url":"https://x/","sha1":"s","size":5})", ""},
      {R"({"size":5,"sha1":"s","url":"https://x/","path":"a/b"})", ""},
      {R"(["https://x/","s",5])", ""},
      {R"(["https://x/","s"])", "invalid length 2, expected struct Download with 3 elements"},
      {R"(["https://x/","s",5,6])", "invalid length 4, expected struct Download with 3 elements"},
      {R"({"url":"https://x/","sha1":"s"})", "missing field `size`"},
      {R"({"url":"https://x/","sha1":"s","size":1.5})",
       "invalid type: floating point `1.5`, expected u64"},
      {R"({"url":"https://x/","sha1":"s","size":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"url":"https://x/","sha1":"s","size":18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e+19`, expected u64"},
      {R"({"url":"https://x/","sha1":7,"size":5})", "invalid type: integer `7`, expected a string"},
      {R"({"url":"https://x/","url":"https://y/","sha1":"s","size":5})", "duplicate field `url`"},
      {R"(null)", "invalid type: null, expected struct Download"},
  };
  for (const auto& c : cases) {
    auto read = read_text<Download>(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(read) << c.text << ": " << read.error().whole();
      // The extra parentheses keep the commas of the braced value from splitting the macro's
      // arguments.
      EXPECT_EQ(*read, (Download{"https://x/", "s", 5})) << c.text;
    } else {
      ASSERT_FALSE(read) << c.text;
      EXPECT_EQ(read.error().whole(), c.error) << c.text;
    }
  }
  // The largest u64 has to arrive exactly; a detour through double would round it up to 2^64.
  auto largest = read_text<Download>(R"(["u","s",18446744073709551615])");
  ASSERT_TRUE(largest);
  EXPECT_EQ(largest->size, UINT64_MAX);
}

TEST(MojangRecords, AssetAndIndexForms) {
  struct Case {
    std::string text;
    std::string error;
  };
  // The object and array forms may be mixed at any depth: the first case holds one asset of each
  // form, and the second puts the whole index in an array of one element.
  const Case cases[] = {
      {R"({"objects":{"b":{"hash":"h2","size":2},"a":["h1",1]},"map_to_resources":true})", ""},
      {R"([{"b":["h2",2],"a":{"hash":"h1","size":1}}])", ""},
      {R"([{}, 1])", "invalid length 2, expected struct AssetIndex with 1 element"},
      {R"({"objects":[]})", "invalid type: sequence, expected a map"},
      {R"({"objects":{"a":["h1"]}})", "invalid length 1, expected struct Asset with 2 elements"},
      {R"({"objects":{"a":{"hash":"h1"}}})", "missing field `size`"},
      {R"({})", "missing field `objects`"},
  };
  for (const auto& c : cases) {
    auto read = read_text<AssetIndex>(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(read) << c.text << ": " << read.error().whole();
      ASSERT_EQ(read->objects.size(), 2u);
      // The first case lists "b" before "a", so finding "a" in front shows that the map is ordered
      // by key and not by position in the text.
      EXPECT_EQ(read->objects.begin()->first, "a");
      EXPECT_EQ(read->objects.at("a"), (Asset{"h1", 1}));
      EXPECT_EQ(read->objects.at("b"), (Asset{"h2", 2}));
    } else {
      ASSERT_FALSE(read) << c.text;
      EXPECT_EQ(read.error().whole(), c.error) << c.text;
    }
  }
}

TEST(MojangRecords, AssetNamesAreWalkedInByteOrder) {
  auto read = read_text<AssetIndex>(
      R"({"objects":{"b":["h",1],"B":["h",1],"a/z":["h",1],"a.y":["h",1],"é":["h",1]}})");
  ASSERT_TRUE(read) << read.error().whole();
  // Bytes decide the order: 'B' (0x42) precedes 'a' (0x61), '.' (0x2E) precedes '/' (0x2F), and
  // the UTF-8 form of 'é' starts with 0xC3, above all ASCII.
  std::string order;
  for (const auto& [name, asset] : read->objects) order += name + " ";
  EXPECT_EQ(order, "B a.y a/z b é ");
}

TEST(MojangRecords, StoredMetaRecordRoundTripsInItsPrettyForm) {
  test_support::TempDir dir;
  const fs::path path = dir / bootstrap::kVersionMetaFileName;
  const Download record{"https://piston-meta.mojang.com/v1/packages/x/1.21.1.json", kSha1, 28'476};
  ASSERT_TRUE(storage::save_json_file(path, MetaRecord(record)));
  // The golden file pins the written text itself, so a changed indent or key order fails here even
  // when the round trip below still holds.
  EXPECT_GOLDEN("version-meta-record.json", test_support::read_file(path));

  auto loaded = storage::load_json_file<MetaRecord>(path);
  ASSERT_TRUE(loaded) << loaded.error().whole();
  EXPECT_EQ(*loaded, record);
}

TEST(MojangRecords, StoredMetaRecordMissingOrNullIsNone) {
  test_support::TempDir dir;
  const fs::path path = dir / bootstrap::kVersionMetaFileName;
  // Nothing has been written yet; a missing file is a success that holds an empty optional.
  auto missing = storage::load_json_file<MetaRecord>(path);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->has_value());

  for (const char* text : {"null", " \n null\t\n"}) {
    test_support::write_file(path, text);
    auto null = storage::load_json_file<MetaRecord>(path);
    ASSERT_TRUE(null) << text;
    EXPECT_FALSE(null->has_value()) << text;
  }

  test_support::write_file(path, R"(["https://x/","s",5])");
  auto array = storage::load_json_file<MetaRecord>(path);
  ASSERT_TRUE(array);
  EXPECT_EQ(*array, (Download{"https://x/", "s", 5}));

  // An empty file is not treated like a missing one: it is an error, as is a record with too few
  // elements or fields.
  for (const char* text : {"", "[1,2]", "{\"url\":\"u\"}"}) {
    test_support::write_file(path, text);
    EXPECT_FALSE(storage::load_json_file<MetaRecord>(path)) << text;
  }
}

}  // namespace
