/*
 * Two tables of cases pin down which addresses the launcher window may load and which page
 * messages become commands for the host. Both tests build their rows from one start address and
 * one 64-character token, so most refused rows sit close to an accepted one. Navigation answers
 * yes or no. A message answers with an optional command: nullopt is a refusal, while an empty
 * string is an accepted message whose command is empty.
 */
#include "main/page_policy.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::string kStart = "http://127.0.0.1:38876/launcher";
const std::string kToken(64, 'a');

// The address must equal the start address exactly, with at most a fragment after it. An empty
// query, a trailing slash, another port or the scheme in capitals already makes it a different
// address.
TEST(Navigation, OnlyTheLauncherPageAndItsFragmentsLoad) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {kStart, true},
      {kStart + "#" + kToken, true},
      {kStart + "#", true},
      {kStart + "#settings", true},
      {kStart + "/", false},
      {kStart + "x", false},
      {kStart + "?x=1", false},
      {kStart + "?#x", false},
      {"http://127.0.0.1:38876/", false},
      {"http://127.0.0.1:38876/register", false},
      {"http://127.0.0.1:38876/launcher.js", false},
      {"http://127.0.0.1:38877/launcher", false},
      {"https://127.0.0.1:38876/launcher", false},
      {"HTTP://127.0.0.1:38876/launcher", false},
      {"https://example.org/", false},
      {"about:blank", false},
      {"", false},
  };
  for (const auto& [address, allowed] : cases) {
    EXPECT_EQ(main::is_allowed_navigation(kStart, address), allowed) << address;
  }
}

// The command is optional so that a refused message and an accepted empty one stay distinct.
struct MessageCase {
  std::string sender;
  std::string text;
  std::optional<std::string> command;
};

TEST(PageMessage, OnlyTheLauncherPageWithTheTokenReachesTheHost) {
  // The check holds host and port without a scheme, so the https and file rows show that the
  // scheme is tested as well. The command is everything after the token and one colon:
  // "map-folder:a:b" keeps its later colons, and "::" gives ":".
  const main::PageMessageCheck check{"127.0.0.1:38876", kToken};
  const std::string page = kStart + "#" + kToken;
  const std::vector<MessageCase> cases = {
      {page, kToken + ":close", "close"},
      {kStart, kToken + ":log", "log"},
      {kStart + "#other", kToken + ":drag", "drag"},
      {page, kToken + ":", ""},
      {page, kToken + ":map-folder:a:b", "map-folder:a:b"},
      {page, kToken + "::", ":"},
      {page, kToken + ":команда", "команда"},
      {page, kToken + std::string(":a\0b", 4), std::string("a\0b", 3)},
      // wrong, missing or partial token
      {page, "close", std::nullopt},
      {page, ":close", std::nullopt},
      {page, std::string(63, 'a') + ":close", std::nullopt},
      {page, kToken + "a:close", std::nullopt},
      {page, std::string(64, 'A') + ":close", std::nullopt},
      {page, kToken, std::nullopt},
      {page, "", std::nullopt},
      // other senders
      {"http://127.0.0.1:38876/", kToken + ":close", std::nullopt},
      {"http://127.0.0.1:38876/login", kToken + ":close", std::nullopt},
      {"http://127.0.0.1:38876/register", kToken + ":close", std::nullopt},
      {kStart + "?x=1", kToken + ":close", std::nullopt},
      {kStart + "?", kToken + ":close", std::nullopt},
      {kStart + "/", kToken + ":close", std::nullopt},
      {kStart + "/../launcher", kToken + ":close", std::nullopt},
      {"http://127.0.0.1:38876", kToken + ":close", std::nullopt},
      {"https://127.0.0.1:38876/launcher", kToken + ":close", std::nullopt},
      {"http://localhost:38876/launcher", kToken + ":close", std::nullopt},
      {"http://127.0.0.1:38877/launcher", kToken + ":close", std::nullopt},
      {"http://user@127.0.0.1:38876/launcher", kToken + ":close", std::nullopt},
      {"http://127.0.0.1:38876.evil.example/launcher", kToken + ":close", std::nullopt},
      {"file:///launcher", kToken + ":close", std::nullopt},
      {"", kToken + ":close", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(main::page_command_of(check, c.sender, c.text), c.command)
        << c.sender << " / " << c.text;
  }
}

}  // namespace
