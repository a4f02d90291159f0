// The request checks, fixed headers, path rules and pages, through real
// sockets to a running service.

#include "server/routes/router.hpp"

#include <gtest/gtest.h>

#include "server/local_service.hpp"
#include "platform/version.hpp"

namespace {

using server_test::LocalService;
using test_support::RawHeaders;
using test_support::RawResponse;
using test_support::request_text;

// Compared as a whole list, so a header that is missing, added or moved fails the test.
const std::vector<std::string> kFixedHeaderNames = {
    "Content-Type",    "Cache-Control",   "X-Content-Type-Options",
    "Referrer-Policy", "X-Frame-Options", "Content-Security-Policy"};

// Takes out Content-Length and Connection wherever they stand and keeps the order of the rest.
std::vector<std::string> names_before_length(const RawResponse& response) {
  auto names = response.header_names();
  std::erase_if(names, [](const std::string& name) {
    return name == "Content-Length" || name == "Connection";
  });
  return names;
}

TEST(Router, EveryReplyCarriesTheFixedHeadersInOrder) {
  LocalService service;
  struct Case {
    std::string raw;
    int status;
    std::string content_type;
  };
  // A page, a request refused for its Host and an unknown path: replies that come from no route
  // must carry the same headers.
  const Case cases[] = {
      {request_text("GET", "/launcher", {{"Host", service.host()}}), 200,
       "text/html; charset=utf-8"},
      {request_text("GET", "/launcher", {{"Host", "localhost"}}), 403,
       "application/json; charset=utf-8"},
      {request_text("GET", "/nowhere", {{"Host", service.host()}}), 404,
       "application/json; charset=utf-8"},
  };
  for (const auto& test : cases) {
    const RawResponse response = service.send(test.raw);
    EXPECT_EQ(response.status, test.status);
    EXPECT_EQ(names_before_length(response), kFixedHeaderNames) << test.status;
    EXPECT_EQ(response.header("Content-Type"), test.content_type);
    EXPECT_EQ(response.header("Cache-Control"), "no-store");
    EXPECT_EQ(response.header("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(response.header("Referrer-Policy"), "no-referrer");
    EXPECT_EQ(response.header("X-Frame-Options"), "DENY");
    EXPECT_EQ(response.header("Content-Security-Policy"),
              "default-src 'self'; img-src 'self' blob:; object-src 'none'; frame-ancestors "
              "'none'; base-uri 'none'; form-action 'self'");
  }
}

TEST(Router, OnlyTheExactHostIsServed) {
  LocalService service;
  const std::string port = std::to_string(service.port());
  struct Case {
    RawHeaders headers;
    int status;
  };
  const Case cases[] = {
      {{{"Host", service.host()}}, 200},
      {{{"host", service.host()}}, 200},
      {{{"Host", service.host()}, {"Host", "evil.example"}}, 200},
      {{{"Host", "evil.example"}, {"Host", service.host()}}, 403},
      {{{"Host", "localhost:" + port}}, 403},
      {{{"Host", "127.0.0.1"}}, 403},
      {{{"Host", "127.0.0.1:" + port + "0"}}, 403},
      {{{"Host", "127.000.0.1:" + port}}, 403},
      {{{"Host", ""}}, 403},
      {{}, 403},
  };
  // A page, an account route, a desktop route and an unknown path. The Host is checked before the
  // path is looked up, so with a wrong Host even /nowhere answers 403 instead of 404.
  for (const char* path : {"/launcher", "/api/session", "/api/desktop/status", "/nowhere"}) {
    for (const auto& test : cases) {
      RawHeaders headers = test.headers;
      // Without the token the desktop route would answer 403 for a good Host as well, and the
      // check below could not tell the two refusals apart.
      headers.emplace_back("X-Corvantis", service.desktop_token());
      const RawResponse response = service.send(request_text("GET", path, headers));
      if (test.status == 403) {
        EXPECT_EQ(response.status, 403) << path;
        EXPECT_EQ(response.body, R"({"error":"Недопустимый адрес запроса."})") << path;
      } else {
        // A good Host does not mean status 200, since /nowhere is still unknown.
        EXPECT_NE(response.status, 403) << path << " " << response.body;
      }
    }
  }
  // A POST is judged by its Host before its Origin.
  const RawResponse post =
      service.send(request_text("POST", "/api/login", {{"Host", "localhost:" + port}}));
  // This request has a wrong Host and no Origin; the text shows which of the two was judged first.
  EXPECT_EQ(post.status, 403);
  EXPECT_EQ(post.body, R"({"error":"Недопустимый адрес запроса."})");
}

TEST(Router, EveryPostNeedsTheExactLocalOrigin) {
  LocalService service;
  const std::string port = std::to_string(service.port());
  struct Case {
    std::optional<std::string> origin;
    bool passes;
  };
  // Scheme, address and port must all match, with no slash at the end. An absent value means that
  // no Origin header is sent, while "null" is the text that browsers send for an origin they do
  // not disclose.
  const Case cases[] = {
      {service.origin(), true},
      {std::nullopt, false},
      {"http://localhost:" + port, false},
      {"https://127.0.0.1:" + port, false},
      {"http://127.0.0.1:" + port + "/", false},
      {"null", false},
  };
  for (const char* path : {"/api/login", "/api/desktop/play", "/nowhere"}) {
    for (const auto& test : cases) {
      // Everything else a POST needs is present, so the rows differ in their Origin alone.
      RawHeaders headers = {{"Host", service.host()},
                            {"X-Corvantis", service.desktop_token()},
                            {"Content-Type", "application/json"},
                            {"Content-Length", "2"}};
      if (test.origin) headers.emplace_back("Origin", *test.origin);
      const RawResponse response = service.send(request_text("POST", path, headers, "{}"));
      // Status and text are checked together, because a request that passes the Origin check may
      // still fail later: the empty object is no valid sign-in, and /nowhere has no route.
      const bool refused = response.status == 403 &&
                           response.body == R"({"error":"Войдите через страницу лаунчера."})";
      EXPECT_EQ(refused, !test.passes) << path << " " << test.origin.value_or("(none)");
    }
  }
  // A GET needs none.
  EXPECT_EQ(service.get("/launcher").status, 200);
}

TEST(Router, DesktopRoutesNeedTheExactToken) {
  LocalService service;
  const std::string token = service.desktop_token();
  std::string upper = token;
  // Passing a negative char to toupper is undefined, hence the cast to unsigned char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    std::string method;
    std::string path;
    std::optional<std::string> token;
    int status;
  };
  // The token is checked before method and path: an unknown desktop path answers 403 without it
  // and 404 with it. The near misses are the token in upper case, without its first character and
  // with one character added. With a good token, a trailing slash or a capital letter still makes
  // the path unknown.
  const Case cases[] = {
      {"GET", "/api/desktop/status", token, 200},
      {"GET", "/api/desktop/status", std::nullopt, 403},
      {"GET", "/api/desktop/status", upper, 403},
      {"GET", "/api/desktop/status", token.substr(1), 403},
      {"GET", "/api/desktop/status", token + "0", 403},
      {"POST", "/api/desktop/play", std::nullopt, 403},
      {"PUT", "/api/desktop/status", token, 404},
      {"PUT", "/api/desktop/status", std::nullopt, 403},
      {"GET", "/api/desktop/nowhere", token, 404},
      {"GET", "/api/desktop/nowhere", std::nullopt, 403},
      {"GET", "/api/desktop/status/", token, 404},
      {"GET", "/api/desktop/Status", token, 404},
  };
  for (const auto& test : cases) {
    // The Origin is there for the POST row, so that the token is all it lacks.
    RawHeaders headers = {{"Host", service.host()}, {"Origin", service.origin()}};
    // Sent in lower case here, unlike in the other tests, as the header's name may be in any
    // letter case.
    if (test.token) headers.emplace_back("x-corvantis", *test.token);
    const RawResponse response = service.send(request_text(test.method, test.path, headers));
    EXPECT_EQ(response.status, test.status) << test.method << " " << test.path;
    if (test.status == 403) {
      EXPECT_EQ(response.body, R"({"error":"Это действие доступно в лаунчере."})");
    }
    if (test.status == 404) {
      EXPECT_EQ(response.body, R"({"error":"Страница не найдена."})");
    }
  }
}

TEST(Router, PathsAreMatchedExactlyAndTheQueryIsIgnored) {
  LocalService service;
  struct Case {
    std::string method;
    std::string target;
    int status;
    std::string content_type;
  };
  const std::string html = "text/html; charset=utf-8";
  const std::string json = "application/json; charset=utf-8";
  // The path ends at the first question mark, so an empty query is fine, but an encoded %3F stays
  // part of the path and matches nothing. Trailing slashes and dot segments are not tidied up:
  // /app/../app.js is unknown although /app.js is served. The pages are reached by their routes,
  // not by their file names. Methods are case-sensitive, so "get" finds no route.
  const Case cases[] = {
      {"GET", "/launcher?x=1&y", 200, html},
      {"GET", "/launcher?", 200, html},
      {"GET", "/Launcher", 404, json},
      {"GET", "/launcher/", 404, json},
      {"GET", "/launcher%3F", 404, json},
      {"GET", "/", 200, html},
      {"GET", "/login", 200, html},
      {"GET", "/register?next=/launcher", 200, html},
      {"GET", "/app.js?v=2", 200, "text/javascript; charset=utf-8"},
      {"GET", "/player-preview.js", 200, "text/javascript; charset=utf-8"},
      {"GET", "/app/page.js?v=2", 200, "text/javascript; charset=utf-8"},
      {"GET", "/app/", 404, json},
      {"GET", "/app/../app.js", 404, json},
      {"GET", "/app.css", 200, "text/css; charset=utf-8"},
      {"GET", "/site.css", 200, "text/css; charset=utf-8"},
      {"GET", "/site-mark.svg", 200, "image/svg+xml"},
      {"GET", "/favicon.ico", 200, "image/x-icon"},
      {"GET", "/torvish-icon.png", 200, "image/png"},
      {"GET", "/corvantis.jpg", 200, "image/jpeg"},
      {"GET", "/river-keeper.webp", 200, "image/webp"},
      {"GET", "/garden-keeper.webp", 200, "image/webp"},
      {"GET", "/site-mountains.webp", 200, "image/webp"},
      {"GET", "/site.html", 404, json},
      {"GET", "/launcher.html", 404, json},
      {"DELETE", "/app.js", 404, json},
      {"get", "/launcher", 404, json},
  };
  for (const auto& test : cases) {
    const RawResponse response =
        service.send(request_text(test.method, test.target, {{"Host", service.host()}}));
    EXPECT_EQ(response.status, test.status) << test.method << " " << test.target;
    EXPECT_EQ(response.header("Content-Type"), test.content_type) << test.target;
    if (test.status == 200) {
      EXPECT_FALSE(response.body.empty()) << test.target;
    }
  }
}

TEST(Router, TheLauncherPageCarriesTheVersionAndNeverThePlaceholder) {
  LocalService service;
  const RawResponse response = service.get("/launcher");
  ASSERT_EQ(response.status, 200);
  // The value and the placeholder are checked separately: finding the version does not show that
  // every placeholder was replaced.
  EXPECT_NE(response.body.find(platform::kLauncherVersion), std::string::npos);
  EXPECT_EQ(response.body.find("__TORVISH_VERSION__"), std::string::npos);
  // The default map reaches the page as an attribute, filled in like the version.
  EXPECT_NE(response.body.find(R"(data-default-map="orchid")"), std::string::npos);
  EXPECT_EQ(response.body.find("__TORVISH_DEFAULT_MAP__"), std::string::npos);
}

TEST(Router, TheSitePageIsTheSameForItsThreePaths) {
  LocalService service;
  const std::string page = service.get("/").body;
  // Three empty replies would also be equal, so the page must have content before the comparison
  // means anything.
  EXPECT_FALSE(page.empty());
  EXPECT_EQ(service.get("/login").body, page);
  EXPECT_EQ(service.get("/register").body, page);
  EXPECT_NE(service.get("/launcher").body, page);
}

TEST(Router, OnlyAccountRepliesSetACookie) {
  LocalService service;
  // Asking for the session is among these: it reads the cookie but does not renew or clear it.
  for (const char* path : {"/", "/launcher", "/app.js", "/api/session", "/nowhere"}) {
    EXPECT_FALSE(service.get(path).header("Set-Cookie")) << path;
  }
  EXPECT_FALSE(service.desktop_get("/api/desktop/status").header("Set-Cookie"));
  // Signing out sets the cookie even when nobody is signed in, in order to clear it. It also shows
  // that the header is found when it is there, which the checks above rely on.
  EXPECT_TRUE(service.post("/api/logout", "{}").header("Set-Cookie"));
}

}  // namespace
