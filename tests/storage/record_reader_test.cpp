/*
 * Checks how records are read from JSON, either as an object by member name or as an array by
 * position, down to the exact error texts. Each sample type has a read_record overload that
 * declares its members to a RecordReader in order and ends with finish. Tables of texts are then
 * run through parse_record, with an empty error meaning success. The later tests set reading from
 * text against reading from an already parsed value, and try the limits of unsigned 64-bit
 * numbers.
 */
#include "storage/record_reader.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

using storage::JsonValue;

// A record with the three kinds of member the launcher's records use.
struct Sample {
  std::string name;
  std::uint32_t count = 0;
  std::optional<std::string> note;
  // Not zero, so a default that was kept can be told from a member that was merely zeroed.
  std::uint8_t level = 7;
};

// The type_identity argument carries no data; it picks the overload, which a return type alone
// cannot do. The order of the calls below is the order of the array form: in ["a",3,null,2] the
// null goes to note and the 2 to level.
Result<Sample> read_record(const JsonValue& value, std::type_identity<Sample>) {
  Sample out;
  // The 4 is the number of members declared below and shows up in the length errors, so it has to
  // change along with them.
  storage::RecordReader reader(value, "Sample", 4);
  reader.required("name", out.name);
  reader.required("count", out.count);
  reader.optional("note", out.note);
  reader.defaulted("level", out.level);
  // The calls above are not checked one by one; an error from them comes out here in place of the
  // record.
  return reader.finish(std::move(out));
}

TEST(RecordReader, ObjectAndArrayForms) {
  // A case lists only what its text sets. The other defaults repeat those of Sample, so the two
  // level values of 7 must stay equal.
  struct Case {
    const char* text;
    const char* error;  // empty when the record reads
    const char* name = "";
    std::uint32_t count = 0;
    std::optional<std::string> note = std::nullopt;
    std::uint8_t level = 7;
  };
  // The array form takes two to four elements here, since only the first two members are required.
  // An unknown member may repeat but a known one may not. A null is accepted for the optional
  // member, yet refused for the defaulted one. 2048.0 is refused for its floating point form
  // although it is whole, and 4294967295 is the last value that fits a u32.
  const Case cases[] = {
      {R"({"name":"a","count":3})", "", "a", 3},
      {R"({"count":3,"extra":{"x":[1]},"name":"a","note":"n","level":9})", "", "a", 3, "n", 9},
      {R"({"name":"a","count":3,"note":null})", "", "a", 3},
      {R"(["a",3])", "", "a", 3},
      {R"(["a",3,null,2])", "", "a", 3, std::nullopt, 2},
      {R"(["a",3,"n",2,5])", "invalid length 5, expected struct Sample with 4 elements"},
      {R"(["a"])", "invalid length 1, expected struct Sample with 4 elements"},
      {R"({"name":"a","count":3,"count":4})", "duplicate field `count`"},
      {R"({"name":"a","count":3,"note":null,"note":"n"})", "duplicate field `note`"},
      {R"({"name":"a","count":3,"extra":1,"extra":2})", "", "a", 3},
      {R"({"name":"a"})", "missing field `count`"},
      {R"({"name":null,"count":3})", "invalid type: null, expected a string"},
      {R"({"name":"a","count":"3"})", "invalid type: string \"3\", expected u32"},
      {R"({"name":"a","count":2048.0})", "invalid type: floating point `2048`, expected u32"},
      {R"({"name":"a","count":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"name":"a","count":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"name":"a","count":4294967295})", "", "a", 4294967295u},
      {R"({"name":"a","count":1,"level":null})", "invalid type: null, expected u8"},
      {R"({"name":"a","count":1,"level":256})", "invalid value: integer `256`, expected u8"},
      {R"("text")", "invalid type: string \"text\", expected struct Sample"},
      {R"(null)", "invalid type: null, expected struct Sample"},
  };
  for (const auto& c : cases) {
    auto record = storage::parse_record<Sample>(c.text);
    if (*c.error == '\0') {
      // The text after << is evaluated only when the check fails, so error() is called only when
      // there is an error. ASSERT stops the test here because the next lines read the record.
      ASSERT_TRUE(record) << c.text << ": " << record.error().whole();
      EXPECT_EQ(record->name, c.name) << c.text;
      EXPECT_EQ(record->count, c.count) << c.text;
      EXPECT_EQ(record->note, c.note) << c.text;
      EXPECT_EQ(record->level, c.level) << c.text;
    } else {
      ASSERT_FALSE(record) << c.text;
      EXPECT_EQ(record.error().whole(), c.error) << c.text;
    }
  }
}

// A record whose array form must give every member, the optional one as null.
struct Triple {
  std::string name;
  std::optional<std::uint32_t> count;
};

Result<Triple> read_record(const JsonValue& value, std::type_identity<Triple>) {
  Triple out;
  storage::RecordReader reader(value, "Triple", 2);
  // Without this call an array could leave out trailing optional members, as ["a",3] does for
  // Sample. With it ["a"] is a length error, while the object form may still omit count.
  reader.require_every_element();
  reader.required("name", out.name);
  reader.optional("count", out.count);
  return reader.finish(std::move(out));
}

TEST(RecordReader, ArrayFormWithEveryElementRequired) {
  struct Case {
    const char* text;
    const char* error;  // empty when the record reads
  };
  const Case cases[] = {
      {R"(["a",null])", ""},
      {R"(["a",1])", ""},
      {R"({"name":"a"})", ""},
      {R"(["a"])", "invalid length 1, expected struct Triple with 2 elements"},
      {R"([])", "invalid length 0, expected struct Triple with 2 elements"},
      {R"(["a",1,2])", "invalid length 3, expected struct Triple with 2 elements"},
  };
  for (const auto& c : cases) {
    auto record = storage::parse_record<Triple>(c.text);
    if (*c.error == '\0') {
      EXPECT_TRUE(record) << c.text << ": " << record.error().whole();
    } else {
      ASSERT_FALSE(record) << c.text;
      EXPECT_EQ(record.error().whole(), c.error) << c.text;
    }
  }
}

// A record refuses a member its text repeats; the same record read from a
// free value, which kept the last value, cannot tell and takes that value.
TEST(RecordReader, RepeatedMembersOfTheTextOnly) {
  const char* text = R"({"name":"a","count":3,"count":4})";
  EXPECT_EQ(storage::parse_record<Sample>(text).error().whole(), "duplicate field `count`");

  auto free_value = storage::parse_record<JsonValue>(text);
  ASSERT_TRUE(free_value);
  Sample from_value;
  ASSERT_TRUE(storage::read_value(*free_value, from_value));
  EXPECT_EQ(from_value.count, 4u);

  // A free value inside a record keeps its repeats as any free value does.
  struct Case {
    const char* text;
    const char* error;
  };
  const Case nested[] = {
      {R"({"x":{"name":"a","count":3,"count":4}})", ""},
      {R"([{"name":"a","count":3},{"name":"b","count":1,"count":2}])", "duplicate field `count`"},
  };
  auto read_list = [](std::string_view list) {
    return storage::parse_record<std::vector<Sample>>(list);
  };
  // The two nested cases are read as different types. The first is a free value throughout, so its
  // repeated count passes; the second is a list of Sample, so the repeat in its second element is
  // reported although it is not at the top level.
  EXPECT_TRUE(storage::parse_record<JsonValue>(nested[0].text));
  EXPECT_EQ(read_list(nested[1].text).error().whole(), nested[1].error);
}

TEST(RecordReader, UnsignedSixtyFourBitRange) {
  std::uint64_t out = 0;
  // This is 2^64 - 1, which neither a signed 64-bit integer nor a double can hold exactly, so a
  // detour through either would show.
  ASSERT_TRUE(storage::read_value(JsonValue(18446744073709551615ull), out));
  EXPECT_EQ(out, 18446744073709551615ull);
  // A negative number is refused rather than wrapped round to 18446744073709551611.
  EXPECT_FALSE(storage::read_value(JsonValue(-5), out));
}

}  // namespace
