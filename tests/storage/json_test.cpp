/*
 * Checks the JSON parser and the two writers, compact and pretty. Most tests parse a text and then
 * look at the value or write it back; an overload of the parser also fills a RepeatedMembers,
 * which is asked afterwards about objects within that same value. Longer output is compared with
 * golden files.
 */
#include "storage/json.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/golden.hpp"

namespace {

using storage::parse_json;

TEST(ParseJson, StrictDocuments) {
  struct Case {
    std::string text;
    bool ok;
    const char* error_part;
  };
  // Nesting is allowed up to 128 levels: 128 brackets pass, 129 fail. Text after the first
  // document is an error, blanks are not.
  const Case cases[] = {
      {"  {\"a\": 1}\n\t ", true, ""},
      {"{\"a\": 1} {}", false, "end of input"},
      {"", false, "unexpected end of input"},
      {"[{\"a\": 1}, {\"a\": 2}]", true, ""},
      {std::string(128, '[') + std::string(128, ']'), true, ""},
      {std::string(129, '[') + std::string(129, ']'), false, "recursion limit exceeded"},
      // A very deep document is an ordinary error, not a stack overflow.
      {std::string(1'000'000, '['), false, "recursion limit exceeded"},
  };
  for (const auto& c : cases) {
    auto value = parse_json(c.text);
    // Only the first 40 characters are printed, since one row is a million brackets long.
    EXPECT_EQ(value.has_value(), c.ok) << c.text.substr(0, 40);
    // Checking value again avoids asking for an error that is not there when a bad text was
    // accepted by mistake.
    if (!c.ok && !value) {
      EXPECT_NE(value.error().whole().find(c.error_part), std::string::npos) << value.error().whole();
    }
  }
}

// A free value keeps the last of a repeated member, at any depth and whatever
// the earlier value was; the repeats are listed for records read from it.
TEST(ParseJson, RepeatedMemberKeepsItsLastValue) {
  struct Case {
    const char* text;
    const char* compact;
    std::vector<std::string> repeated_at_top;
  };
  // The last column lists repeats in the outermost object only. A repeat inside "x" or inside an
  // array element therefore leaves it empty.
  const Case cases[] = {
      {R"({"a": 1, "a": 2})", R"({"a":2})", {"a"}},
      {R"({"a": null, "a": 2})", R"({"a":2})", {"a"}},
      {R"({"a": {"x": 1}, "b": 0, "a": [3]})", R"({"a":[3],"b":0})", {"a"}},
      {R"({"a": 1, "a": 2, "a": null})", R"({"a":null})", {"a"}},
      {R"({"x": {"a": 1, "a": 1}})", R"({"x":{"a":1}})", {}},
      {R"([{"a": 1, "a": 2}, {"a": 3}])", R"([{"a":2},{"a":3}])", {}},
      {R"({"a": 1, "b": 2})", R"({"a":1,"b":2})", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto free_value = parse_json(c.text);
    ASSERT_TRUE(free_value) << free_value.error().whole();
    EXPECT_EQ(storage::to_compact_json(*free_value).value(), c.compact);

    storage::RepeatedMembers repeated;
    auto listed = parse_json(c.text, repeated);
    ASSERT_TRUE(listed);
    // Listing the repeats must not change the parsed value.
    EXPECT_EQ(*listed, *free_value);
    for (const char* key : {"a", "b"}) {
      const bool expected = std::find(c.repeated_at_top.begin(), c.repeated_at_top.end(), key) !=
                            c.repeated_at_top.end();
      EXPECT_EQ(repeated.contains(*listed, key), expected) << key;
    }
  }
}

// A repeated member inside a value the parse replaced is not mistaken for one
// of an object made after it, wherever that object lands in memory.
TEST(ParseJson, RepeatsOfReplacedValuesStayWithThem) {
  // Each of the 200 replaced objects repeats "a", while the last "k" and the objects in "rest" do
  // not. If repeats were noted by address alone, a new object in reused memory would inherit one
  // and fail the checks below.
  std::string text = "{";
  for (int i = 0; i < 200; ++i) text += R"("k": {"a": 1, "a": 2}, )";
  text += R"("k": {"a": 3}, "rest": [)";
  for (int i = 0; i < 200; ++i) text += R"({"a": 4}, )";
  // Every element before ends in a comma, and JSON allows none before the closing bracket, so an
  // empty object ends the list.
  text += "{}]}";
  storage::RepeatedMembers repeated;
  auto value = parse_json(text, repeated);
  ASSERT_TRUE(value);
  EXPECT_TRUE(repeated.contains(*value, "k"));
  EXPECT_FALSE(repeated.contains((*value)["k"], "a"));
  for (const auto& element : (*value)["rest"]) EXPECT_FALSE(repeated.contains(element, "a"));
}

TEST(ParseJson, KeepsIntegersApartFromFloats) {
  auto value = parse_json(R"({"i": 2048, "f": 2048.0, "big": 18446744073709551615, "neg": -1})");
  ASSERT_TRUE(value);
  EXPECT_TRUE((*value)["i"].is_number_integer());
  EXPECT_TRUE((*value)["f"].is_number_float());
  // 2^64 - 1 does not fit a signed 64-bit integer, and a double would round it to 2^64.
  EXPECT_EQ((*value)["big"].get<std::uint64_t>(), 18446744073709551615ull);
  EXPECT_TRUE((*value)["neg"].is_number_integer());
}

TEST(PrettyJson, FreeValueIsSortedAndNumbersKeepTheirKind) {
  auto value = parse_json(R"({"b": [1, 2.5, {}], "a": {"z": null, "y": []}, "c": 1e300, "d": 2048.0})");
  ASSERT_TRUE(value);
  EXPECT_GOLDEN("free-value-sorted.json", storage::to_pretty_json(*value).value());
  // Members come out sorted, 2048.0 keeps its fraction so that it reads back as a float, and 1e300
  // is written as 1e+300.
  EXPECT_EQ(storage::to_compact_json(*value).value(),
            R"({"a":{"y":[],"z":null},"b":[1,2.5,{}],"c":1e+300,"d":2048.0})");
}

TEST(PrettyJson, MinimalEscapes) {
  storage::OrderedJson record;
  // JSON demands escapes for the quote, the backslash and characters below 0x20. For 0x7f, the
  // slash and Cyrillic letters they are optional, so the golden file settles the form.
  record["text"] = std::string("quote\" backslash\\ \b\t\n\f\r \x01\x1f\x7f slash/ кириллица");
  EXPECT_GOLDEN("escapes.json", storage::to_pretty_json(record).value());
}

TEST(PrettyJson, InvalidUtf8IsAnErrorOfTheWriter) {
  storage::OrderedJson record;
  // The byte 0xff is invalid in UTF-8; the writer has to return an error instead of throwing or
  // replacing the byte.
  record["archive"] = std::string("/home/\xff.zip");
  auto text = storage::to_pretty_json(record);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().whole(), "path contains invalid UTF-8 characters");
}

}  // namespace
