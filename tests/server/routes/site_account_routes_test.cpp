// The account routes and the site's desktop routes of a launcher with a site,
// through real sockets to the service and from it to a fake site over HTTPS.

#include <gtest/gtest.h>

#include "server/local_service.hpp"
#include "support/fake_site.hpp"

namespace {

using server_test::LocalService;
using server_test::ServiceOptions;
using test_support::FakeReply;
using test_support::FakeSite;
using test_support::RawResponse;

// Everything after the token in a cookie that keeps a session. Tests compare only this ending
// where the token is not known beforehand.
constexpr std::string_view kKept = "; Path=/; HttpOnly; SameSite=Strict; Max-Age=1209600";
constexpr std::string_view kCleared = "cv_session=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0";

// Gives each test its own fake site with one account, and a launcher service that talks to it. A
// test acts as the browser through service_, and looks at or scripts the other end through site_.
class WithSite : public ::testing::Test {
 protected:
  WithSite() : service_(ServiceOptions().with_site(site_.client())) {
    site_.add_account("Steve", "steve@example.org", "correct horse");
  }

  // What the site last received on `path`.
  test_support::RecordedRequest last_request_to(std::string_view path) {
    const auto requests = site_.requests_to(path);
    // Calling back() on an empty vector is undefined, so a request that never reached the site
    // ends the test with an exception instead.
    if (requests.empty()) throw std::runtime_error("the site was not asked");
    return requests.back();
  }

  // Must stay above service_: members are built in order of declaration and the service takes its
  // client from the site. Destruction runs the other way, so the service goes first while the site
  // still exists.
  FakeSite site_;
  LocalService service_;
};

// The body goes to the site unchanged, with "steve" in lower case, and the answer carries the
// site's own spelling "Steve". The token kept in the browser must be one that the site itself
// knows.
TEST_F(WithSite, ASignInPassesTheSitesReplyAndKeepsItsNewSession) {
  const RawResponse response =
      service_.post("/api/login", R"({"nickname":"steve","password":"correct horse"})");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, R"({"nickname":"Steve"})");
  const std::string token = LocalService::kept_session_token(response);
  ASSERT_EQ(token.size(), 64u);
  EXPECT_EQ(site_.session_nickname(token), "Steve");

  const auto sent = last_request_to("/api/login");
  EXPECT_EQ(sent.body, R"({"nickname":"steve","password":"correct horse"})");
  // The browser sent no cookie, yet the site receives one with an empty value rather than none.
  EXPECT_EQ(sent.header("Cookie"), "cv_session=");
}

// Both ends are checked: the browser gets the clearing cookie, and the site no longer knows the
// token. Clearing the cookie alone would leave the session open on the site.
TEST_F(WithSite, ASignOutClearsTheSessionTheSiteCleared) {
  const std::string token = site_.open_session("Steve");
  const RawResponse response = service_.post("/api/logout", "{}", LocalService::session(token));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "{}");
  EXPECT_EQ(response.header("Set-Cookie"), kCleared);
  EXPECT_EQ(last_request_to("/api/logout").header("Cookie"), "cv_session=" + token);
  EXPECT_FALSE(site_.session_nickname(token));
}

// Success alone does not set a cookie: registering and asking for a password reset both answer 200
// without one. Refusals pass through with the site's status, 401 or 400.
TEST_F(WithSite, RepliesWithoutASessionChangeSetNoCookie) {
  struct Case {
    std::string path;
    std::string body;
    int status;
  };
  const Case cases[] = {
      {"/api/login", R"({"nickname":"Steve","password":"wrong"})", 401},
      {"/api/register", R"({"nickname":"Alex","email":"a@example.org","password":"12345678"})",
       200},
      {"/api/password/forgot", R"({"email":"steve@example.org"})", 200},
      {"/api/register/verify", R"({"code":"000000","challenge":"none"})", 400},
      {"/api/password/reset", R"({"code":"000000","challenge":"none"})", 400},
  };
  for (const auto& test : cases) {
    const RawResponse response = service_.post(test.path, test.body);
    EXPECT_EQ(response.status, test.status) << test.path << " " << response.body;
    EXPECT_FALSE(response.header("Set-Cookie")) << test.path;
  }
}

// Registration takes two requests. The first returns a challenge, and the second sends it back
// with the code; only then does the reply bring a session cookie.
TEST_F(WithSite, RegistrationIsConfirmedThroughTheSite) {
  const RawResponse registered = service_.post(
      "/api/register", R"({"nickname":"Alex","email":"a@example.org","password":"12345678"})");
  auto challenge = storage::parse_json(registered.body).value().at("challenge").get<std::string>();
  const RawResponse verified = service_.post(
      "/api/register/verify",
      R"({"code":")" + std::string(FakeSite::kCode) + R"(","challenge":")" + challenge + "\"}");
  EXPECT_EQ(verified.body, R"({"nickname":"Alex"})");
  // A missing header becomes "", which fails the ending check without throwing.
  EXPECT_TRUE(verified.header("Set-Cookie").value_or("").ends_with(kKept));
}

// The body need not be an object: strings, arrays, null and numbers reach the site byte for byte.
// The replies are not compared, because only the forwarding matters here.
TEST_F(WithSite, AnyJsonBodyIsForwardedAsItIs) {
  for (const char* body : {R"("plain text")", "[1,2]", "null", "17"}) {
    service_.post("/api/password/forgot", body);
    EXPECT_EQ(last_request_to("/api/password/forgot").body, body);
  }
}

// Too short, in upper case and one character too long: in each case the site is still asked, but
// the browser's value is replaced by an empty one.
TEST_F(WithSite, ATokenOfAnotherFormIsSentAsTheEmptyToken) {
  const std::string upper(64, 'A');
  for (const std::string& token : {std::string("abc"), upper, std::string(65, 'a')}) {
    service_.post("/api/logout", "{}", LocalService::session(token));
    EXPECT_EQ(last_request_to("/api/logout").header("Cookie"), "cv_session=") << token;
  }
}

// A reply that is not JSON counts as a failure of the site. The error text starts with the outer
// message, then ": " and the cause, so only the beginning is compared. No cookie is set, which
// leaves the browser's session as it was.
TEST_F(WithSite, AFailingSiteIsAnswered503WithTheWholeChain) {
  site_.script("POST", "/api/login", FakeReply::bytes("<html>down</html>", "text/html"));
  const RawResponse response = service_.post("/api/login", "{}");
  EXPECT_EQ(response.status, 503);
  EXPECT_TRUE(response.body.starts_with(R"({"error":"Некорректный ответ сайта.: )"))
      << response.body;
  EXPECT_FALSE(response.header("Set-Cookie"));
}

// 600 and 999 have three digits but lie outside the 100 to 599 range of HTTP statuses, so they
// cannot be passed on. Here the error is one fixed message with no cause after it.
TEST_F(WithSite, ASiteStatusNoReplyCanCarryIs503) {
  // (A status below 200 is an interim reply to the HTTP client: it never arrives as one.)
  for (const int status : {600, 999}) {
    site_.script("POST", "/api/login", FakeReply::json(status, "{}"));
    const RawResponse response = service_.post("/api/login", "{}");
    EXPECT_EQ(response.status, 503) << status;
    EXPECT_EQ(response.body, R"({"error":"Сайт лаунчера недоступен."})") << status;
  }
}

// The request declares 16385 bytes, one more than 16 * 1024, and is given no body. The refusal
// therefore rests on the declared length, and the empty request list shows that the site was never
// contacted.
TEST_F(WithSite, BodyRulesComeBeforeTheSiteIsAsked) {
  const RawResponse response = service_.send(test_support::request_text(
      "POST", "/api/login",
      {{"Host", service_.host()}, {"Origin", service_.origin()},
       {"Content-Type", "application/json"}, {"Content-Length", "16385"}}));
  EXPECT_EQ(response.status, 400);
  EXPECT_EQ(response.body, R"({"error":"Запрос слишком большой."})");
  EXPECT_TRUE(site_.requests_to("/api/login").empty());
}

// Three outcomes stay distinct: a name for an open session, null without one, and 503 when the
// site fails. Reporting the failure as null would make a signed-in user look signed out.
TEST_F(WithSite, TheSessionQueryAsksTheSite) {
  const std::string token = site_.open_session("Steve");
  EXPECT_EQ(service_.get("/api/session", LocalService::session(token)).body,
            R"({"nickname":"Steve"})");
  EXPECT_EQ(service_.get("/api/session").body, R"({"nickname":null})");
  site_.script("GET", "/api/session", FakeReply::json(500, "{}"));
  const RawResponse failed = service_.get("/api/session", LocalService::session(token));
  EXPECT_EQ(failed.status, 503);
  EXPECT_EQ(failed.body, R"({"error":"Не удалось проверить сессию на сайте."})");
}

// No map is installed here, so the "installed":true sent by the site is overwritten with false.
// Entries without a digest get both flags as well, unknown members such as "category" and odd
// values such as a numeric name are kept, and entries that are a string or a number pass
// untouched. Object members come out sorted by name.
TEST_F(WithSite, TheCatalogGainsTheLocalStateOfEachMap) {
  site_.script("GET", "/api/maps",
               FakeReply::json(200, R"({"maps":[)"
                                    R"({"id":"orchid","name":"Орхидея","sha256":"ab","installed":true},)"
                                    R"({"id":"dune","name":"Дюна"},)"
                                    R"({"id":"sea","name":7,"sha256":"cd","category":"adventure"},)"
                                    R"("not a map",3],"total":3})"));
  const RawResponse response = service_.desktop_get("/api/desktop/catalog");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body,
            R"({"maps":[)"
            R"({"id":"orchid","installed":false,"name":"Орхидея","sha256":"ab","updateAvailable":false},)"
            R"({"id":"dune","installed":false,"name":"Дюна","updateAvailable":false},)"
            R"({"category":"adventure","id":"sea","installed":false,"name":7,"sha256":"cd",)"
            R"("updateAvailable":false},"not a map",3],"total":3})");
  EXPECT_EQ(last_request_to("/api/maps").header("Cookie"), "cv_session=");
}

// The digest decides the state. orchid has a folder for the published digest and is installed;
// dune has only an older one, so it is not installed but has an update. sea has the right folder,
// yet its entry lacks a name and it counts as not installed. A null entry turns into an object
// holding just the two flags.
TEST_F(WithSite, TheCatalogShowsInstalledAndOutdatedMapsFromTheirInstanceFolders) {
  const std::string published(64, 'a');
  const std::string older(64, 'b');
  // Lays out one instance as the service finds it on disk: a folder named by the digest, with a
  // game folder, an empty marker file and a build description whose id repeats the digest.
  auto instance = [&](const std::string& map, const std::string& digest) {
    const auto dir = service_.managed_dir() / "maps" / map / "instances" / digest;
    std::filesystem::create_directories(dir / "game");
    test_support::write_file(dir / "catalog-ready", "");
    test_support::write_file(dir / "build.json",
                             R"({"id":")" + digest + R"(","build":{"name":"Map","version":"1.20.1"},)"
                             R"("mods":0,"worlds":0,"resourcepacks":0,"shaderpacks":0})");
  };
  instance("orchid", published);
  instance("dune", older);
  instance("sea", published);
  site_.script("GET", "/api/maps",
               FakeReply::json(200, R"({"maps":[)"
                                    R"({"id":"orchid","name":"Map","sha256":")" + published + R"("},)"
                                    R"({"id":"dune","name":"Map","sha256":")" + published + R"("},)"
                                    R"({"id":"sea","sha256":")" + published + R"("},null]})"));
  const RawResponse response = service_.desktop_get("/api/desktop/catalog");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body,
            R"({"maps":[)"
            R"({"id":"orchid","installed":true,"name":"Map","sha256":")" + published +
                R"(","updateAvailable":false},)"
                R"({"id":"dune","installed":false,"name":"Map","sha256":")" + published +
                R"(","updateAvailable":true},)"
                R"({"id":"sea","installed":false,"sha256":")" + published +
                R"(","updateAvailable":false},)"
                R"({"installed":false,"updateAvailable":false}]})");
}

// A JSON reply keeps the site's status, here 500, and its maps still gain the local flags. A reply
// that cannot be parsed becomes 503 with the outer message alone, unlike sign-in, which adds the
// cause.
TEST_F(WithSite, TheCatalogPassesTheSitesStatusAndOnlyTheOutermostFailure) {
  site_.script("GET", "/api/maps", FakeReply::json(500, R"({"maps":[{"id":"x"}]})"));
  const RawResponse failed_status = service_.desktop_get("/api/desktop/catalog");
  EXPECT_EQ(failed_status.status, 500);
  EXPECT_EQ(failed_status.body, R"({"maps":[{"id":"x","installed":false,"updateAvailable":false}]})");

  site_.script("GET", "/api/maps", FakeReply::bytes("", "application/json"));
  const RawResponse failed = service_.desktop_get("/api/desktop/catalog");
  EXPECT_EQ(failed.status, 503);
  EXPECT_EQ(failed.body, R"({"error":"Некорректный ответ сайта."})");
}

// The summary arrives with its members sorted, and a request without a session gets 401.
TEST_F(WithSite, TheProfileIsTheSitesSummaryWithoutItsSessionChange) {
  const std::string token = site_.open_session("Steve");
  const RawResponse response =
      service_.desktop_get("/api/desktop/profile", LocalService::session(token));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, R"({"cape":false,"lastLoginAt":1767312000,"model":"default",)"
                           R"("nickname":"Steve","registeredAt":1767225600})");
  EXPECT_EQ(service_.desktop_get("/api/desktop/profile").status, 401);

  // The site tries to clear the session in this reply; the profile route must not hand that header
  // to the browser.
  FakeReply renewed = FakeReply::json(200, "{}");
  renewed.headers.emplace_back("Set-Cookie", "cv_session=; Max-Age=0");
  site_.script("GET", "/api/account/summary", renewed);
  EXPECT_FALSE(service_.desktop_get("/api/desktop/profile", LocalService::session(token))
                   .header("Set-Cookie"));
}

// A texture is sent as the site's raw bytes with an image type, while every failure is JSON.
TEST_F(WithSite, TexturesArePngBytesOrTheOutermostFailure) {
  const std::string token = site_.open_session("Steve");
  site_.set_cape(FakeSite::png("cape"));
  const RawResponse skin =
      service_.desktop_get("/api/desktop/profile/skin", LocalService::session(token));
  EXPECT_EQ(skin.status, 200);
  EXPECT_EQ(skin.header("Content-Type"), "image/png");
  EXPECT_EQ(skin.body, FakeSite::default_skin());
  EXPECT_EQ(service_.desktop_get("/api/desktop/profile/cape", LocalService::session(token)).body,
            FakeSite::png("cape"));

  // A missing cape is reported as 503 with a general message, not as an empty image.
  site_.set_cape(std::nullopt);
  const RawResponse no_cape =
      service_.desktop_get("/api/desktop/profile/cape", LocalService::session(token));
  EXPECT_EQ(no_cape.status, 503);
  EXPECT_EQ(no_cape.body, R"({"error":"Текстура профиля недоступна."})");
  EXPECT_EQ(service_.desktop_get("/api/desktop/profile/skin").body,
            R"({"error":"Войдите в профиль."})");
}

// The route needs a session confirmed by the site before it starts anything: none gives 401, an
// open one gives 200.
TEST_F(WithSite, JobRoutesAskTheSiteWhoIsSignedIn) {
  const std::string token = site_.open_session("Steve");
  EXPECT_EQ(service_.desktop_post("/api/desktop/play", "").status, 401);
  const RawResponse started =
      service_.desktop_post("/api/desktop/play", "", LocalService::session(token));
  EXPECT_EQ(started.status, 200);
  EXPECT_EQ(started.body, "{}");

  // The site's 502 is not passed on. A session that could not be checked is 503, which keeps it
  // apart from the 401 of a user who is not signed in.
  site_.script("GET", "/api/session", FakeReply::json(502, "{}"));
  const RawResponse unchecked =
      service_.desktop_post("/api/desktop/play", "", LocalService::session(token));
  EXPECT_EQ(unchecked.status, 503);
  EXPECT_EQ(unchecked.body, R"({"error":"Не удалось проверить сессию на сайте."})");
}

TEST_F(WithSite, TheStatusReplySaysTheSiteIsThere) {
  // Only this member is searched for, so other parts of the status can change freely.
  EXPECT_NE(service_.desktop_get("/api/desktop/status").body.find(R"("cloudEnabled":true)"),
            std::string::npos);
}

}  // namespace
