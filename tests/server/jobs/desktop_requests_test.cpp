/*
 * Parses small JSON bodies into a CatalogMap and compares either the id or the whole error text,
 * so a reworded reader message fails a row here.
 */
#include "server/jobs/desktop_requests.hpp"

#include <gtest/gtest.h>

#include "storage/record_reader.hpp"

namespace {

// The body as the catalog routes read it.
TEST(CatalogMapBody, ReadsTheObjectOrTheOneElementArrayAndNamesTheRecordInItsErrors) {
  // Each row sets either id or error. The loop branches on id, so a row with a null id must give
  // an error text.
  struct Case {
    const char* body;
    const char* id;     // when read
    const char* error;  // else
  };
  // In an object, unknown fields are skipped; in an array, the id is taken by position.
  const Case cases[] = {
      {R"({"id":"orchid"})", "orchid", nullptr},
      {R"({"name":"Орхидея","id":"orchid","extra":[1]})", "orchid", nullptr},
      {R"(["orchid"])", "orchid", nullptr},
      {R"({})", nullptr, "missing field `id`"},
      {R"({"id":"orchid","id":"forest"})", nullptr, "duplicate field `id`"},
      {R"([])", nullptr, "invalid length 0, expected struct CatalogMap with 1 element"},
      {R"(7)", nullptr, "invalid type: integer `7`, expected struct CatalogMap"},
      {R"({"id":7})", nullptr, "invalid type: integer `7`, expected a string"},
  };
  for (const Case& test : cases) {
    auto map = storage::parse_record<server::CatalogMap>(test.body);
    if (test.id) {
      ASSERT_TRUE(map) << test.body << ": " << map.error().whole();
      EXPECT_EQ(map->id, test.id);
    } else {
      ASSERT_FALSE(map) << test.body;
      EXPECT_EQ(map.error().whole(), test.error) << test.body;
    }
  }
}

}  // namespace
