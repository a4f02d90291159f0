// The account routes of a launcher without a site, served from the local
// account store, through real sockets.

#include <filesystem>

#include <gtest/gtest.h>

#include "server/local_service.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using server_test::LocalService;
using test_support::RawResponse;
using test_support::request_text;

constexpr std::string_view kCredentials = R"({"nickname":"Steve_1","password":"correct horse"})";
// Max-Age=0 makes the browser drop the cookie at once; the browser matches it to the stored one by
// name and path.
constexpr std::string_view kCleared = "cv_session=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0";

// Puts a folder where the account store is saved, so that saving fails.
void block_saving(const fs::path& data_dir) {
  // Removing a file that does not exist is no error, so this also works before the first account
  // was saved.
  fs::remove(data_dir / "accounts.json");
  // With a file inside, accounts.json is a folder that is not empty, and a plain file can be
  // neither written at that path nor renamed over it.
  test_support::write_file(data_dir / "accounts.json" / "in-the-way", "x");
}

TEST(LocalAccountRoutes, RegisterSignInQueryAndSignOut) {
  LocalService service(server_test::ServiceOptions().without_managed_folder());
  const RawResponse registered = service.post("/api/register", kCredentials);
  EXPECT_EQ(registered.status, 200);
  EXPECT_EQ(registered.body, R"({"nickname":"Steve_1"})");
  const std::string token = LocalService::kept_session_token(registered);
  EXPECT_EQ(token.size(), 64u);

  EXPECT_EQ(service.get("/api/session", LocalService::session(token)).body,
            R"({"nickname":"Steve_1"})");

  // Sign-in trims the spaces around the nickname and ignores its letter case, but the reply spells
  // it as it was registered.
  const RawResponse signed_in =
      service.post("/api/login", R"({"nickname":"  STEVE_1 ","password":"correct horse"})");
  EXPECT_EQ(signed_in.body, R"({"nickname":"Steve_1"})");
  // Signing in again opens a second session beside the first instead of reusing its token.
  const std::string second = LocalService::kept_session_token(signed_in);
  EXPECT_NE(second, token);

  const RawResponse signed_out = service.post("/api/logout", "{}", LocalService::session(token));
  EXPECT_EQ(signed_out.status, 200);
  EXPECT_EQ(signed_out.body, "{}");
  EXPECT_EQ(signed_out.header("Set-Cookie"), kCleared);
  // Signing out ends just the session whose cookie was sent: the first token now belongs to
  // nobody, while the second still answers with the nickname.
  EXPECT_EQ(service.get("/api/session", LocalService::session(token)).body, R"({"nickname":null})");
  EXPECT_EQ(service.get("/api/session", LocalService::session(second)).body,
            R"({"nickname":"Steve_1"})");
}

TEST(LocalAccountRoutes, TheSessionComesFromTheFirstExactCookiePair) {
  LocalService service;
  const std::string token = service.register_account(kCredentials);
  struct Case {
    std::string cookie;
    std::string body;
  };
  // The first pair with the exact name decides, and spaces around its value are dropped. In the
  // second row a wrong value comes first, so the good token after it is not tried. A name in other
  // letter case, or with a space before the equals sign, is a different name.
  const Case cases[] = {
      {"theme=dark; cv_session=" + token + " ; cv_session=other", R"({"nickname":"Steve_1"})"},
      {"cv_session=other; cv_session=" + token, R"({"nickname":null})"},
      {"CV_SESSION=" + token, R"({"nickname":null})"},
      {"cv_session =" + token, R"({"nickname":null})"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(service.get("/api/session", {{"Cookie", test.cookie}}).body, test.body)
        << test.cookie;
  }
  EXPECT_EQ(service.get("/api/session").body, R"({"nickname":null})");
}

TEST(LocalAccountRoutes, SignOutWithoutAKnownSessionStillClearsTheCookie) {
  LocalService service;
  const std::string unknown = "cv_session=" + std::string(64, 'a');
  // Three ways of not being signed in: no Cookie header at all (the empty string), an empty value,
  // and a value as long as a real token that was not issued. Signing out can therefore be repeated
  // without an error.
  for (const std::string& cookie : {std::string(), std::string("cv_session="), unknown}) {
    test_support::RawHeaders headers;
    if (!cookie.empty()) headers.emplace_back("Cookie", cookie);
    const RawResponse response = service.post("/api/logout", "{}", headers);
    EXPECT_EQ(response.status, 200) << cookie;
    EXPECT_EQ(response.body, "{}");
    EXPECT_EQ(response.header("Set-Cookie"), kCleared);
  }
}

TEST(LocalAccountRoutes, AFailedSaveAtSignOutKeepsTheSession) {
  LocalService service;
  const std::string token = service.register_account(kCredentials);
  // Saving is blocked after the registration, which has to save the account itself.
  block_saving(service.data_dir());
  const RawResponse response = service.post("/api/logout", "{}", LocalService::session(token));
  EXPECT_EQ(response.status, 500);
  EXPECT_NE(response.body.find("accounts.json"), std::string::npos) << response.body;
  // The cookie must stay in the browser, because the session it names is still open; clearing it
  // would leave a live session that the user could no longer end.
  EXPECT_FALSE(response.header("Set-Cookie"));
  EXPECT_EQ(service.get("/api/session", LocalService::session(token)).body,
            R"({"nickname":"Steve_1"})");
}

TEST(LocalAccountRoutes, AFailedSaveAtRegistrationOpensNoSession) {
  LocalService service;
  block_saving(service.data_dir());
  const RawResponse response = service.post("/api/register", kCredentials);
  // A failed save answers 400 here, while at sign-out it answers 500.
  EXPECT_EQ(response.status, 400);
  EXPECT_FALSE(response.header("Set-Cookie"));
  // The folder holds a file, so a plain remove would fail on it.
  fs::remove_all(service.data_dir() / "accounts.json");
  // The account was not kept in memory either: registering again works.
  EXPECT_EQ(service.post("/api/register", kCredentials).status, 200);
}

TEST(LocalAccountRoutes, RefusedCredentialsAnswer400WithTheirText) {
  LocalService service;
  struct Case {
    std::string path;
    std::string body;
    std::string error;
  };
  // The nickname "ab" has two characters, one below the minimum of three. The sign-in names an
  // account that does not exist, and the reply does not tell whether the nickname or the password
  // was wrong.
  const Case cases[] = {
      {"/api/register", R"({"nickname":"ab","password":"correct horse"})",
       "Ник должен содержать от 3 до 16 латинских букв, цифр или знаков подчёркивания."},
      {"/api/login", R"({"nickname":"Nobody","password":"correct horse"})",
       "Неверный ник или пароль."},
  };
  for (const auto& test : cases) {
    const RawResponse response = service.post(test.path, test.body);
    EXPECT_EQ(response.status, 400);
    EXPECT_EQ(response.body, R"({"error":")" + test.error + R"("})");
    EXPECT_FALSE(response.header("Set-Cookie"));
  }
  const RawResponse malformed = service.post("/api/login", "{}");
  EXPECT_EQ(malformed.status, 400);
  // Only the start is compared, since the rest is the detail of what was wrong with the fields.
  EXPECT_TRUE(malformed.body.starts_with(R"({"error":"Неверный формат полей.: )")) << malformed.body;
}

TEST(LocalAccountRoutes, BodyRulesComeBeforeAnyAccountWork) {
  LocalService service;
  const std::string host = service.host();
  const std::string origin = service.origin();
  struct Case {
    test_support::RawHeaders headers;
    std::string body;
    std::string error;
  };
  // The rows go through the rules in turn: a missing content type, a media type in other letter
  // case, a chunked body without a declared length, and a length one byte over the limit of 16384.
  // The credentials in these bodies would be refused too, so the text of the error shows which
  // check answered.
  const Case cases[] = {
      {{{"Content-Length", "2"}}, "{}", "Ожидался запрос в формате JSON."},
      {{{"Content-Type", "Application/JSON"}, {"Content-Length", "2"}}, "{}",
       "Ожидался запрос в формате JSON."},
      {{{"Content-Type", "application/json"}, {"Transfer-Encoding", "chunked"}},
       "2\r\n{}\r\n0\r\n\r\n", "Длина запроса неизвестна."},
      // Never sent: an answer proves that the body was not waited for.
      {{{"content-type", "application/json; charset=utf-8"}, {"Content-Length", "16385"}}, "",
       "Запрос слишком большой."},
  };
  for (const auto& test : cases) {
    // Host and Origin are valid in every row, so that the request gets past those checks and is
    // refused for its body headers.
    test_support::RawHeaders headers = {{"Host", host}, {"Origin", origin}};
    headers.insert(headers.end(), test.headers.begin(), test.headers.end());
    const RawResponse response =
        service.send(request_text("POST", "/api/register", headers, test.body));
    EXPECT_EQ(response.status, 400);
    EXPECT_EQ(response.body, R"({"error":")" + test.error + R"("})");
  }
  // A body of exactly the limit is read (and then judged as credentials).
  std::string largest = R"({"nickname":"Steve_1","password":"correct horse","pad":")";
  // Two bytes are kept back for the closing quote and brace. The text so far has 56 bytes, so
  // 16384 - 56 - 2 = 16326 letters are added. The extra member "pad" does not make the
  // registration fail.
  largest += std::string(16384 - largest.size() - 2, 'x') + "\"}";
  ASSERT_EQ(largest.size(), 16384u);
  EXPECT_EQ(service.post("/api/register", largest).status, 200);
}

TEST(LocalAccountRoutes, SiteOnlyAccountRoutesAreNotServed) {
  LocalService service;
  // These paths answer like any unknown path when the launcher has no site.
  for (const char* path : {"/api/register/verify", "/api/password/forgot", "/api/password/reset"}) {
    const RawResponse response = service.post(path, "{}");
    EXPECT_EQ(response.status, 404) << path;
    EXPECT_EQ(response.body, R"({"error":"Страница не найдена."})");
  }
  // The method is part of the match: /api/login exists for POST, yet a GET of it is an unknown
  // page.
  EXPECT_EQ(service.get("/api/login").status, 404);
}

}  // namespace
