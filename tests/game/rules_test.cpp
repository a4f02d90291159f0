#include "game/rules.hpp"

#include <gtest/gtest.h>

namespace {

using storage::JsonValue;

struct RuleCase {
  const char* what;
  const char* entry;  // JSON text
  bool windows;
  bool linux;
};

TEST(Rules, AllowOrNot) {
  const RuleCase cases[] = {
      {"no rules", R"({"name": "x"})", true, true},
      {"not an object", R"("text")", true, true},
      {"rules not an array", R"({"rules": {}})", true, true},
      {"empty rules", R"({"rules": []})", false, false},
      {"bare allow", R"({"rules": [{"action": "allow"}]})", true, true},
      {"allow then disallow windows",
       R"({"rules": [{"action": "allow"}, {"action": "disallow", "os": {"name": "windows"}}]})",
       false, true},
      {"disallow another system only",
       R"({"rules": [{"action": "disallow", "os": {"name": "osx"}}]})", false, false},
      {"allow for this system only", R"({"rules": [{"action": "allow", "os": {"name": "linux"}}]})",
       false, true},
      {"name compared exactly", R"({"rules": [{"action": "allow", "os": {"name": "Windows"}}]})",
       false, false},
      {"x86 never applies", R"({"rules": [{"action": "allow", "os": {"arch": "x86"}}]})", false,
       false},
      {"amd64 applies", R"({"rules": [{"action": "allow", "os": {"arch": "amd64"}}]})", true, true},
      {"anchored version", R"({"rules": [{"action": "allow", "os": {"version": "^10\\."}}]})", true,
       false},
      {"unanchored search", R"({"rules": [{"action": "allow", "os": {"version": "0\\.0"}}]})", true,
       false},
      {"pattern that does not compile",
       R"({"rules": [{"action": "allow", "os": {"version": "(10"}}]})", false, false},
      {"pattern RE2 refuses", R"j({"rules": [{"action": "allow", "os": {"version": "(?=1)"}}]})j",
       false, false},
      {"version of another type skipped",
       R"({"rules": [{"action": "allow", "os": {"version": 10}}]})", true, true},
      {"os of another type skipped", R"({"rules": [{"action": "allow", "os": "windows"}]})", true,
       true},
      {"feature on", R"({"rules": [{"action": "allow", "features": {"is_demo_user": true}}]})",
       false, false},
      {"features all off",
       R"({"rules": [{"action": "allow", "features": {"a": false, "b": false}}]})", true, true},
      {"feature not a boolean", R"({"rules": [{"action": "allow", "features": {"a": 0}}]})", false,
       false},
      {"empty features", R"({"rules": [{"action": "allow", "features": {}}]})", true, true},
      {"no action", R"({"rules": [{"os": {"name": "windows"}}]})", false, false},
      {"action of another type", R"({"rules": [{"action": ["allow"]}]})", false, false},
      {"rule not an object ends as not allowed", R"({"rules": [{"action": "allow"}, 7]})", false,
       false},
      {"last applying rule wins",
       R"({"rules": [{"action": "disallow"}, {"action": "allow"},
                     {"action": "disallow", "os": {"name": "osx"}}]})",
       true, true},
  };
  for (const auto& c : cases) {
    const JsonValue entry = JsonValue::parse(c.entry);
    EXPECT_EQ(game::rules_allow(entry, platform::windows_x64()), c.windows) << c.what;
    EXPECT_EQ(game::rules_allow(entry, platform::linux_x64()), c.linux) << c.what;
  }
}

}  // namespace
