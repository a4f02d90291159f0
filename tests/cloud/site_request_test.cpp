/*
 * Checks cloud::site_request, the call that sends JSON requests to the site and turns replies into
 * a status, a parsed body and an optional session. The request side covers the method, headers,
 * path and body as the server received them. The reply side covers the session taken from
 * Set-Cookie, the size limit, and what makes a reply unusable as opposed to merely unsuccessful.
 * An error status with readable JSON is returned as a reply, while a broken body or a lost
 * connection is an error with its cause beneath.
 */
#include "cloud/site_request.hpp"

#include <gtest/gtest.h>

#include "fake_site.hpp"

namespace {

using cloud_test::FakeSite;
using cloud_test::kOrigin;
using test_support::FakeReply;

const std::string kToken(64, 'a');
const std::string kOtherToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

class SiteRequestTest : public ::testing::Test {
 protected:
  FakeSite fake;
  // Uses fake, so it has to be declared after it.
  cloud::SiteClient client = fake.healthy_client();
};

TEST_F(SiteRequestTest, GetSendsTheCookieAloneAlsoForAnEmptyToken) {
  fake.site.serve("GET", "/api/profile", FakeReply::json(200, R"({"a":[1,2]})"));
  // An empty token still produces the header, as "cv_session=" with nothing behind it.
  for (const std::string& token : {kToken, std::string()}) {
    auto reply = cloud::site_request(client, "/api/profile", token, std::nullopt);
    ASSERT_TRUE(reply.has_value()) << reply.error().whole();
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, storage::JsonValue::parse(R"({"a":[1,2]})"));
    // The reply sets no cookie, and the token that was sent is not handed back in its place.
    EXPECT_EQ(reply->session, std::nullopt);
    const auto sent = fake.site.requests_to("/api/profile").back();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.header("Cookie"), "cv_session=" + token);
    EXPECT_EQ(sent.header("Origin"), std::nullopt);
  }
}

TEST_F(SiteRequestTest, PostSendsOriginCookieAndTheJsonBody) {
  fake.site.serve("POST", "/api/auth/login", FakeReply::json(200, "{}"));
  const auto body = storage::JsonValue::parse(R"({"password":"p","login":"игрок"})");
  // Passing a body is what makes this a POST; the calls with std::nullopt are sent as GET.
  auto reply = cloud::site_request(client, "/api/auth/login", "", body);
  ASSERT_TRUE(reply.has_value()) << reply.error().whole();

  const auto sent = fake.site.requests_to("/api/auth/login");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("Origin"), kOrigin);
  EXPECT_EQ(sent[0].header("Cookie"), "cv_session=");
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json; charset=utf-8");
  // The members go out sorted by name, so login comes first although the text above put password
  // first.
  EXPECT_EQ(sent[0].body, R"({"login":"игрок","password":"p"})");
}

TEST_F(SiteRequestTest, ThePathIsSentAsGiven) {
  fake.site.serve("GET", "/api/maps", FakeReply::json(200, "[]"));
  auto reply = cloud::site_request(client, "/api/maps?page=2&q=a%20b", "", std::nullopt);
  ASSERT_TRUE(reply.has_value()) << reply.error().whole();
  // The server files requests by path without the query, while target keeps the query and its %20
  // exactly as they were passed.
  EXPECT_EQ(fake.site.requests_to("/api/maps").back().target, "/api/maps?page=2&q=a%20b");
}

TEST_F(SiteRequestTest, TheFirstSetCookieDecidesTheSession) {
  struct Case {
    std::vector<std::string> set_cookies;
    std::optional<std::string> session;
  };
  // Only the first Set-Cookie header is looked at: after theme=dark a valid token is ignored, and
  // after a cleared cookie a later token is ignored too. An empty value gives an empty session,
  // which differs from having none. The value must be exactly 64 lowercase hexadecimal characters
  // up to the semicolon, so a space on either side spoils it. A non-ASCII byte in the attributes
  // discards the header.
  const Case cases[] = {
      {{"cv_session=" + kToken + "; Path=/; HttpOnly; Secure"}, kToken},
      {{"cv_session=" + kToken}, kToken},
      {{"cv_session=; Path=/; Max-Age=0"}, ""},
      {{"cv_session="}, ""},
      {{"cv_session=;\tPath=/"}, ""},
      {{"cv_session=; Max-Age=0", "cv_session=" + kOtherToken}, ""},
      {{"theme=dark", "cv_session=" + kToken}, std::nullopt},
      {{"cv_session=" + kToken + "; Path=/", "cv_session="}, kToken},
      {{"cv_session=" + std::string(64, 'A')}, std::nullopt},
      {{"cv_session=" + std::string(63, 'a')}, std::nullopt},
      {{"cv_session=" + std::string(65, 'a')}, std::nullopt},
      {{"cv_session=" + kToken + " ; Path=/"}, std::nullopt},
      {{"cv_session= " + kToken}, std::nullopt},
      {{"CV_SESSION=" + kToken}, std::nullopt},
      {{"cv_session=" + kToken + "; Path=/\xd0\xb9"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    FakeReply reply = FakeReply::json(200, "{}");
    // Appended in table order, which is what makes the first one first.
    for (const auto& value : c.set_cookies) reply.headers.emplace_back("Set-Cookie", value);
    fake.site.serve("GET", "/api/session", reply);
    auto response = cloud::site_request(client, "/api/session", kToken, std::nullopt);
    ASSERT_TRUE(response.has_value()) << response.error().whole();
    EXPECT_EQ(response->session, c.session)
        << (c.set_cookies.empty() ? "no header" : c.set_cookies.front());
  }
}

TEST_F(SiteRequestTest, RepliesOfAnyStatusWithJsonAreOrdinaryReplies) {
  // Even the 302 comes back as a plain reply, so callers have to look at the status themselves.
  for (int status : {401, 403, 302, 500}) {
    fake.site.serve("GET", "/api/x", FakeReply::json(status, R"({"error":"Нет"})"));
    auto reply = cloud::site_request(client, "/api/x", "", std::nullopt);
    ASSERT_TRUE(reply.has_value()) << status << ": " << reply.error().whole();
    EXPECT_EQ(reply->status, status);
    EXPECT_EQ(reply->body["error"], "Нет");
  }
}

TEST_F(SiteRequestTest, ABodyOfAtMost65536BytesOfJsonIsRequired) {
  // The two quotes count towards the size, so string_of(65'536) holds 65,534 characters. The size
  // must be at least 2, or the subtraction wraps around.
  auto string_of = [](std::size_t size) { return '"' + std::string(size - 2, 'x') + '"'; };
  FakeReply cut = FakeReply::json(200, "{\"a\":1}");
  // Announces 100 bytes but sends the 7 of the object, so the body ends early even though what
  // arrived is valid JSON.
  cut.declared_length = 100;
  struct Case {
    const char* what;
    FakeReply reply;
    bool ok;
  };
  const Case cases[] = {
      {"65,536 bytes", FakeReply::json(200, string_of(65'536)), true},
      {"65,537 bytes", FakeReply::json(200, string_of(65'537)), false},
      {"an empty 401", FakeReply::json(401, ""), false},
      {"not JSON", FakeReply::json(200, "<html></html>"), false},
      {"a body cut short", cut, false},
  };
  for (const Case& c : cases) {
    fake.site.serve("GET", "/api/x", c.reply);
    auto reply = cloud::site_request(client, "/api/x", "", std::nullopt);
    if (c.ok) {
      ASSERT_TRUE(reply.has_value()) << c.what << ": " << reply.error().whole();
      EXPECT_EQ(reply->body.get<std::string>().size(), 65'534u);
    } else {
      ASSERT_FALSE(reply.has_value()) << c.what;
      EXPECT_EQ(reply.error().outermost(), "Некорректный ответ сайта.") << c.what;
      // At least one cause stands beneath the general text.
      EXPECT_GE(reply.error().chain().size(), 2u) << c.what;
    }
  }
}

TEST(SiteRequest, NoConnectionToEitherOriginIsTheSiteUnavailable) {
  cloud::SiteConfig config;
  {
    FakeSite gone;
    // The configuration is copied out, and the servers it points to are gone when this block ends,
    // so neither origin can be reached.
    config = gone.config();
  }
  auto client = cloud::site_config_new(config);
  ASSERT_TRUE(client.has_value());
  auto reply = cloud::site_request(*client, "/api/session", "", std::nullopt);
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error().outermost(), "Сайт лаунчера недоступен.");
  EXPECT_GE(reply.error().chain().size(), 2u);
}

}  // namespace
