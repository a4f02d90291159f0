/*
 * Exercises three calls that read small JSON replies from the site: the nickname of a session, the
 * current build and the description of a map. In each test the site's reply is set first, the call
 * is made through the shared client, and the result is compared with a table row. Two layers of
 * outcome matter: the call can fail with a chain of error texts, or succeed and still hold no
 * value. Input of a wrong form is settled before a request is sent, which the zero request counts
 * confirm.
 */
#include "cloud/site_calls.hpp"

#include <gtest/gtest.h>

#include "fake_site.hpp"

namespace {

using cloud_test::FakeSite;
using test_support::FakeReply;

// Sixteen lowercase hexadecimal digits four times over make the 64 characters a token must have.
const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string kSha(64, 'e');

class SiteCallsTest : public ::testing::Test {
 protected:
  FakeSite fake;
  // Depends on fake being constructed first, so the order of the two members matters.
  cloud::SiteClient client = fake.healthy_client();
};

TEST_F(SiteCallsTest, TokensOfAnotherFormAskNothing) {
  // Wrong lengths on both sides of 64, capitals, and a last character just outside the hexadecimal
  // digits.
  for (const std::string& token :
       {std::string(), std::string(63, 'a'), std::string(65, 'a'), std::string(64, 'A'),
        std::string(63, 'a') + "g"}) {
    // A malformed token is a success without a nickname here, whereas fetch_profile_texture
    // reports an error for one.
    auto nickname = cloud::fetch_session_nickname(client, token);
    ASSERT_TRUE(nickname.has_value()) << token;
    EXPECT_EQ(*nickname, std::nullopt) << token;
  }
  EXPECT_EQ(fake.request_count(), 0u);
}

TEST_F(SiteCallsTest, SessionNicknameFromTheSessionReply) {
  struct Case {
    FakeReply reply;
    // Absent means the call succeeded but the reply named nobody; an empty nickname is a value of
    // its own and is kept.
    std::optional<std::string> nickname;
  };
  // Anything but a string under nickname, or a reply that is not an object, gives no nickname and
  // no error. With repeated members the last one decides even when it is null, as in the final
  // row.
  const Case cases[] = {
      {FakeReply::json(200, R"({"nickname":"Игрок_1","id":5})"), "Игрок_1"},
      {FakeReply::json(200, R"({"nickname":""})"), ""},
      {FakeReply::json(200, R"({"nickname":null})"), std::nullopt},
      {FakeReply::json(200, R"({"nickname":7})"), std::nullopt},
      {FakeReply::json(200, R"({})"), std::nullopt},
      {FakeReply::json(200, R"(["nickname"])"), std::nullopt},
      // A reply is a free value: a repeated member keeps its last value.
      {FakeReply::json(200, R"({"nickname":"Старый","nickname":"Игрок_2"})"), "Игрок_2"},
      {FakeReply::json(200, R"({"nickname":"x","id":1,"nickname":null})"), std::nullopt},
  };
  for (const Case& c : cases) {
    fake.site.serve("GET", "/api/session", c.reply);
    auto nickname = cloud::fetch_session_nickname(client, kToken);
    ASSERT_TRUE(nickname.has_value()) << c.reply.body << ": " << nickname.error().whole();
    EXPECT_EQ(*nickname, c.nickname) << c.reply.body;
  }
  EXPECT_EQ(fake.site.requests_to("/api/session").back().header("Cookie"), "cv_session=" + kToken);
}

TEST_F(SiteCallsTest, SessionCheckFailsOnAnyOtherStatus) {
  // The body holds a usable nickname, so the failure can come only from the status.
  for (int status : {401, 302, 500}) {
    fake.site.serve("GET", "/api/session", FakeReply::json(status, R"({"nickname":"x"})"));
    auto nickname = cloud::fetch_session_nickname(client, kToken);
    ASSERT_FALSE(nickname.has_value()) << status;
    EXPECT_EQ(nickname.error().whole(), "Не удалось проверить сессию на сайте.");
  }
  // The same 401 without a body fails earlier, because the reply has to parse as JSON before its
  // status is judged. That is why the outermost text differs from the one in the loop.
  fake.site.serve("GET", "/api/session", FakeReply::json(401, ""));
  auto empty = cloud::fetch_session_nickname(client, kToken);
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error().outermost(), "Некорректный ответ сайта.");
}

TEST_F(SiteCallsTest, CurrentBuild) {
  struct Case {
    FakeReply reply;
    std::optional<cloud::Published> build;
    const char* error = "";  // outermost text, empty when the call succeeds
  };
  // A null or missing build, or a reply that is no object, means there is no current build and is
  // not an error. The raw strings are interrupted to splice in kSha. A repeated bytes gives 42
  // here although parse_record refuses it in plain text, since the repeats are gone once the reply
  // has been parsed. In the 404 row a null build does not help, as the status is enough to fail.
  const Case cases[] = {
      {FakeReply::json(200, R"({"build":{"sha256":")" + kSha + R"(","bytes":42,"revision":9}})"),
       cloud::Published{kSha, 42, 9}},
      {FakeReply::json(200, R"({"build":[")" + kSha + R"(",42,null],"other":1})"),
       cloud::Published{kSha, 42, std::nullopt}},
      {FakeReply::json(200, R"({"build":null})"), std::nullopt},
      {FakeReply::json(200, R"({})"), std::nullopt},
      {FakeReply::json(200, R"([1])"), std::nullopt},
      // The reply is a free value: its repeated members keep their last values,
      // inside the build too.
      {FakeReply::json(
           200, R"({"build":null,"build":{"sha256":")" + kSha + R"(","bytes":1,"bytes":42}})"),
       cloud::Published{kSha, 42, std::nullopt}},
      {FakeReply::json(200, R"({"build":{"sha256":"s","bytes":1.5}})"), std::nullopt,
       "Некорректное описание сборки."},
      {FakeReply::json(200, R"({"build":"s"})"), std::nullopt, "Некорректное описание сборки."},
      {FakeReply::json(404, R"({"build":null})"), std::nullopt,
       "Не удалось получить список сборок."},
  };
  for (const Case& c : cases) {
    fake.site.serve("GET", "/api/builds/current", c.reply);
    auto build = cloud::fetch_current_build(client);
    // Success is told by the empty error text, because an absent build is a valid result as well
    // as the filler of the failing rows.
    if (*c.error == '\0') {
      ASSERT_TRUE(build.has_value()) << c.reply.body << ": " << build.error().whole();
      EXPECT_EQ(*build, c.build) << c.reply.body;
    } else {
      ASSERT_FALSE(build.has_value()) << c.reply.body;
      EXPECT_EQ(build.error().outermost(), c.error) << c.reply.body;
    }
  }
  // The call takes no token, and the cookie is still sent with an empty value.
  EXPECT_EQ(fake.site.requests_to("/api/builds/current").back().header("Cookie"), "cv_session=");
}

TEST_F(SiteCallsTest, CurrentBuildReadingErrorStandsUnderItsText) {
  fake.site.serve("GET", "/api/builds/current",
                  FakeReply::json(200, R"({"build":{"sha256":"s","bytes":1,"revision":-1}})"));
  auto build = cloud::fetch_current_build(client);
  ASSERT_FALSE(build.has_value());
  // Joins the chain from the outside in: the call's own text, a colon and a space, then the
  // reader's text. The table above compares just the outermost part.
  EXPECT_EQ(build.error().whole(),
            "Некорректное описание сборки.: invalid value: integer `-1`, expected u32");
}

TEST_F(SiteCallsTest, MapIdsAreCheckedBeforeAnythingIsAsked) {
  // Capitals, underscores, dots, slashes and letters outside ASCII are refused, as are names that
  // Windows reserves for devices, such as nul and com1, though their letters are allowed. The last
  // one is refused for its length.
  for (const char* id : {"", "Map", "a_b", "nul", "con", "com1", "a.b", "a/b", "..", "карта",
                         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
    auto map = cloud::fetch_map_description(client, id);
    ASSERT_FALSE(map.has_value()) << id;
    EXPECT_EQ(map.error().whole(), "Некорректный идентификатор карты.") << id;
  }
  EXPECT_EQ(fake.request_count(), 0u);
}

TEST_F(SiteCallsTest, MapDescription) {
  const std::string id = "sky-island-2";
  const std::string path = "/api/maps/" + id;
  struct Case {
    FakeReply reply;
    const char* error;  // the whole chain, empty when the call succeeds
  };
  // Unlike the current build, a map must have a build: a missing member, or a reply that is an
  // array, is read as null and fails with the same text as an explicit null. The unknown member x
  // is ignored.
  const Case cases[] = {
      {FakeReply::json(200, R"({"build":{"sha256":")" + kSha + R"(","bytes":7,"x":1}})"), ""},
      {FakeReply::json(200, R"({"build":null})"),
       "Некорректное описание карты.: invalid type: null, expected struct Published"},
      {FakeReply::json(200, R"({"title":"t"})"),
       "Некорректное описание карты.: invalid type: null, expected struct Published"},
      {FakeReply::json(200, R"([])"),
       "Некорректное описание карты.: invalid type: null, expected struct Published"},
      {FakeReply::json(200, R"({"build":{"sha256":"s","bytes":1,"revision":4294967296}})"),
       "Некорректное описание карты.: invalid value: integer `4294967296`, expected u32"},
      {FakeReply::json(404, R"({"error":"нет"})"), "Карта недоступна для скачивания."},
      {FakeReply::redirect(302, "/login"), "Некорректный ответ сайта.: "},
  };
  for (const Case& c : cases) {
    fake.site.serve("GET", path, c.reply);
    auto map = cloud::fetch_map_description(client, id);
    if (*c.error == '\0') {
      ASSERT_TRUE(map.has_value()) << c.reply.body << ": " << map.error().whole();
      EXPECT_EQ(*map, (cloud::Published{kSha, 7, std::nullopt}));
    } else {
      ASSERT_FALSE(map.has_value()) << c.reply.body;
      // Compared as a prefix because the redirect row leaves the cause after the colon open; for
      // the other rows this is looser than equality.
      EXPECT_TRUE(map.error().whole().starts_with(c.error)) << map.error().whole();
    }
  }
  const auto sent = fake.site.requests_to(path);
  // Guards the call to back() below, which is undefined on an empty list.
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().header("Cookie"), "cv_session=");
}

}  // namespace
