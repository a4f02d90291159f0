/*
 * Checks how storage::parse_record turns JSON text into a cloud::Published, from an object or from
 * an array of three elements. One table holds the accepted and the refused texts, and a single
 * loop picks the checks by whether a record is expected. Error texts are compared whole, so their
 * wording is part of what is fixed here.
 */
#include "cloud/published.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Published, ReadsObjectsAndThreeElementArrays) {
  const std::string sha(64, 'c');
  struct Case {
    std::string text;
    std::optional<cloud::Published> record;  // absent when reading fails
    // Left empty in the rows that expect a record, where it is not looked at.
    const char* error = "";
  };
  // A missing revision and a null one both read as absent, and an unknown member such as name is
  // skipped. In an array the third place must be there, if only as null. The numeric limits are
  // tested at their edge: 4294967295 fits the revision and 4294967296 does not.
  const Case cases[] = {
      {R"({"sha256":"s","bytes":10,"revision":3})", cloud::Published{"s", 10, 3}},
      {R"({"bytes":10,"sha256":"s"})", cloud::Published{"s", 10, std::nullopt}},
      {R"({"sha256":"s","bytes":10,"revision":null,"name":"x"})",
       cloud::Published{"s", 10, std::nullopt}},
      {R"({"sha256":"s","bytes":18446744073709551615,"revision":4294967295})",
       cloud::Published{"s", 18446744073709551615ull, 4294967295u}},
      {R"(["s",10,7])", cloud::Published{"s", 10, 7}},
      {R"(["s",10,null])", cloud::Published{"s", 10, std::nullopt}},
      {R"(["s",10])", std::nullopt, "invalid length 2, expected struct Published with 3 elements"},
      {R"(["s",10,1,2])", std::nullopt,
       "invalid length 4, expected struct Published with 3 elements"},
      {R"({"sha256":"s","bytes":10,"revision":4294967296})", std::nullopt,
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"sha256":"s","bytes":10,"revision":-1})", std::nullopt,
       "invalid value: integer `-1`, expected u32"},
      {R"({"sha256":"s","bytes":1.5})", std::nullopt,
       "invalid type: floating point `1.5`, expected u64"},
      {R"({"sha256":"s","bytes":-1})", std::nullopt, "invalid value: integer `-1`, expected u64"},
      {R"({"sha256":5,"bytes":1})", std::nullopt, "invalid type: integer `5`, expected a string"},
      {R"({"sha256":"s"})", std::nullopt, "missing field `bytes`"},
      {R"({"sha256":"s","bytes":1,"bytes":2})", std::nullopt, "duplicate field `bytes`"},
      {R"("s")", std::nullopt, "invalid type: string \"s\", expected struct Published"},
      {R"(null)", std::nullopt, "invalid type: null, expected struct Published"},
  };
  for (const Case& c : cases) {
    auto record = storage::parse_record<cloud::Published>(c.text);
    // An engaged optional marks a row that must parse, including those whose revision is absent.
    if (c.record) {
      ASSERT_TRUE(record.has_value()) << c.text << ": " << record.error().whole();
      EXPECT_EQ(*record, *c.record) << c.text;
    } else {
      ASSERT_FALSE(record.has_value()) << c.text;
      EXPECT_EQ(record.error().whole(), c.error) << c.text;
    }
  }
}

}  // namespace
