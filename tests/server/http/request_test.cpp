/*
 * Looks up headers in a fixed list, without a connection, to pin down how names are matched and
 * that the first match wins.
 */
#include "server/http/request.hpp"

#include <gtest/gtest.h>

#include "server/fake_request.hpp"

namespace {

TEST(RequestHeader, FirstNameMatchIgnoringAsciiCaseWins) {
  server_test::FakeRequest request;
  request.header_list = {{"Host", "127.0.0.1:38876"},
                         {"x-corvantis", "first"},
                         {"X-Corvantis", "second"},
                         {"Cookie", ""},
                         {"Hóst", "other"}};
  struct Case {
    const char* name;
    std::optional<std::string_view> value;
  };
  // "Hos" and "Host " show that neither a prefix nor a name with a trailing blank matches. "HÓST"
  // misses "Hóst" because the accented letters differ in their bytes.
  const Case cases[] = {
      {"Host", "127.0.0.1:38876"}, {"HOST", "127.0.0.1:38876"},
      {"X-CORVANTIS", "first"},    {"Cookie", ""},  // present but empty is not missing
      {"Origin", std::nullopt},    {"Hos", std::nullopt},
      {"Host ", std::nullopt},     {"HÓST", std::nullopt},  // only ASCII letters fold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(request.header(c.name), c.value);
  }
}

}  // namespace
