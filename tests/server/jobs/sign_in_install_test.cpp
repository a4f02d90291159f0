/*
 * Tables the rule that decides whether a sign-in installs the current build: a site sign-in does
 * so unless the build is already built or the layout is managed, and a local registration does so
 * when its archive is a file.
 */
#include "server/jobs/sign_in_install.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using server::SignIn;

TEST(SignInInstall, WhichSignInsInstallTheCurrentBuild) {
  struct Case {
    std::string name;
    server::SignInFacts facts;
    bool installs;
  };
  // Facts a row leaves out keep their defaults, so each row names only what it turns on.
  const std::vector<Case> cases = {
      {"site, nothing built yet", {.kind = SignIn::site}, true},
      {"site, the active build built", {.kind = SignIn::site, .active_build_built = true}, false},
      {"site, managed layout", {.kind = SignIn::site, .managed_layout = true}, false},
      // The site's rule does not look at the local archive.
      {"site, archive a file, built",
       {.kind = SignIn::site, .active_build_built = true, .archive_is_file = true},
       false},
      {"local registration, archive a file",
       {.kind = SignIn::local_registration, .archive_is_file = true},
       true},
      {"local registration, no archive", {.kind = SignIn::local_registration}, false},
      // The local rule does not look at the active build.
      {"local registration, archive a file, built",
       {.kind = SignIn::local_registration, .active_build_built = true, .archive_is_file = true},
       true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(server::sign_in_installs_build(c.facts), c.installs) << c.name;
  }
}

}  // namespace
