/*
 * Runs the small text functions behind the routes against tables of inputs, with no server or
 * socket involved. One pair of functions reads the session cookie and writes it, a third filters
 * the token before it goes to the site, and the last two fill in the launcher page and compare a
 * secret header. No state is shared beyond one constant token, so the tests can run in any order.
 */
#include "server/routes/session_cookie.hpp"

#include <gtest/gtest.h>

#include "platform/version.hpp"
#include "server/routes/launcher_page.hpp"
#include "server/routes/request_checks.hpp"

namespace {

// 'a' is a lowercase hex digit, so 64 of them have the form that token_for_site lets through.
const std::string kToken(64, 'a');

// The header is cut at semicolons and each piece is trimmed. The name must match in case and be
// followed directly by "=", and the value is all that comes after that first "=", so "a=b"
// survives. The first match wins even when it is empty: "cv_session=; cv_session=later" yields "".
TEST(SessionCookie, TokenComesFromTheFirstExactCvSessionPiece) {
  struct Case {
    std::optional<std::string_view> header;
    std::string_view token;
  };
  const Case cases[] = {
      {std::nullopt, ""},
      {"", ""},
      {"cv_session=abc", "abc"},
      {"theme=dark; cv_session=first ; cv_session=second", "first"},
      {"x=1;cv_session=tok", "tok"},
      {"CV_SESSION=upper; Cv_session=mixed", ""},
      {"cv_session =spaced", ""},
      {"cv_session; theme=dark", ""},
      {"cv_session=", ""},
      {"cv_session=; cv_session=later", ""},
      {"  cv_session=a=b  ", "a=b"},
      {"cv_session=in ner", "in ner"},
      // Unicode white space (no-break space, ideographic space) is trimmed too.
      {"\xc2\xa0"
       "cv_session=tok\xe3\x80\x80",
       "tok"},
      {"CV_SESSION=x; cv_session=real", "real"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(server::session_token_from_cookie(test.header), test.token)
        << test.header.value_or("(no header)");
  }
}

// Fourteen days are 14 * 86400 = 1209600 seconds. Clearing sends Max-Age=0 with the same name and
// path, since a browser replaces a cookie only when these agree.
TEST(SessionCookie, KeepsForFourteenDaysOrClears) {
  EXPECT_EQ(server::session_cookie("abc", true),
            "cv_session=abc; Path=/; HttpOnly; SameSite=Strict; Max-Age=1209600");
  EXPECT_EQ(server::session_cookie("", false),
            "cv_session=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
}

// Anything but 64 lowercase hex digits becomes the empty string, which also keeps a carriage
// return or line feed out of the outgoing header.
TEST(SessionCookie, OnlyTheSitesOwnTokenFormIsSentOn) {
  struct Case {
    std::string token;
    std::string sent;
  };
  const Case cases[] = {
      {kToken, kToken},
      {"", ""},
      {std::string(63, 'a'), ""},
      {std::string(65, 'a'), ""},
      {std::string(64, 'A'), ""},
      {std::string(63, 'a') + "g", ""},
      {std::string(63, 'a') + "\r", ""},
      {"x\r\nSet-Cookie: evil", ""},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(server::token_for_site(test.token), test.sent) << test.token;
  }
}

// An unterminated placeholder is left as it stands.
TEST(LauncherPage, EveryPlaceholderIsFilledIn) {
  const std::string version(platform::kLauncherVersion);
  const std::pair<std::string, std::string> cases[] = {
      {"a__TORVISH_VERSION__b__TORVISH_VERSION__", "a" + version + "b" + version},
      {"<body data-default-map=\"__TORVISH_DEFAULT_MAP__\">v__TORVISH_VERSION__",
       "<body data-default-map=\"orchid\">v" + version},
      {"__TORVISH_VERSION_", "__TORVISH_VERSION_"},
      {"__TORVISH_DEFAULT_MAP", "__TORVISH_DEFAULT_MAP"},
      {"", ""},
  };
  for (const auto& [page, served] : cases) EXPECT_EQ(server::fill_in_page(page), served) << page;
}

TEST(DesktopToken, OnlyTheExactTokenMatches) {
  struct Case {
    std::optional<std::string_view> header;
    bool matches;
  };
  // The table holds views, so these strings need names that outlive the loop.
  const std::string upper(64, 'A');
  const std::string longer = kToken + "a";
  const std::string shorter(63, 'a');
  // Right length and wrong only in the last character, so comparing a prefix would not be enough.
  const std::string last_differs = std::string(63, 'a') + "b";
  const Case cases[] = {
      {kToken, true},  {std::nullopt, false}, {"", false},           {upper, false},
      {longer, false}, {shorter, false},      {last_differs, false},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(server::header_matches_secret(test.header, kToken), test.matches)
        << test.header.value_or("(no header)");
  }
}

}  // namespace
