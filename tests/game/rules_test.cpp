/*
 * Checks how the rules of a version profile entry decide whether it applies on Windows and on
 * Linux, and how often version patterns are compiled. Entries are parsed from JSON text and passed
 * to VersionRules, which keeps its compiled patterns between calls. The table therefore runs
 * through both fresh and reused objects, which must agree.
 */
#include "game/rules.hpp"

#include <gtest/gtest.h>

namespace {

using storage::JsonValue;

// One entry with the answer expected on each of the two systems.
struct RuleCase {
  const char* what;
  const char* entry;  // JSON text
  bool windows;
  bool linux;
};

// An entry without a rules array is allowed, but once the array exists the answer starts as not
// allowed and the last rule that applies sets it. With allow followed by disallow for windows,
// both rules apply on Windows and give false, while on Linux only the first applies and gives
// true. A condition of the wrong JSON type, such as a numeric version, is ignored, yet a feature
// value that is not a boolean keeps its rule from applying.
TEST(Rules, AllowOrNot) {
  // The lookahead case uses the raw string delimiter j because its JSON contains a parenthesis
  // followed by a quote, which would end a plain raw string early.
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
      {"a pattern used before, now where it does not apply",
       R"({"rules": [{"action": "disallow", "os": {"version": "^10\\."}}, {"action": "allow"}]})",
       true, true},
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
  // One check per case, and the whole table through one check per system,
  // whose compiled patterns then serve the later cases.
  game::VersionRules windows_chain(platform::windows_x64());
  game::VersionRules linux_chain(platform::linux_x64());
  for (const auto& c : cases) {
    const JsonValue entry = JsonValue::parse(c.entry);
    // A new object for each check has no patterns from earlier cases, so this answer depends on
    // the entry alone.
    EXPECT_EQ(game::VersionRules(platform::windows_x64()).allow(entry), c.windows) << c.what;
    EXPECT_EQ(game::VersionRules(platform::linux_x64()).allow(entry), c.linux) << c.what;
    // The reused object meets ^10\. in an earlier case and again later, so a stored pattern has to
    // give the same answer as a new one.
    EXPECT_EQ(windows_chain.allow(entry), c.windows) << c.what;
    EXPECT_EQ(linux_chain.allow(entry), c.linux) << c.what;
  }
}

// A pattern is compiled once for all the entries of a chain that use it,
// one that does not compile included.
TEST(Rules, EachPatternIsCompiledOncePerChain) {
  const JsonValue anchored = JsonValue::parse(
      R"({"rules": [{"action": "allow", "os": {"name": "windows", "version": "^10\\."}}]})");
  // This rule has no os name, so nothing stops the evaluation before it reaches the pattern.
  const JsonValue broken =
      JsonValue::parse(R"({"rules": [{"action": "allow", "os": {"version": "(10"}}]})");
  game::VersionRules rules(platform::windows_x64());
  for (int library = 0; library < 50; ++library) {
    EXPECT_TRUE(rules.allow(anchored));
    EXPECT_FALSE(rules.allow(broken));
  }
  // A hundred calls used two distinct patterns, and the one that failed to compile is counted too.
  EXPECT_EQ(rules.compiled_patterns(), 2u);
  // A pattern guarded by a rule that fails earlier is never compiled.
  game::VersionRules other(platform::linux_x64());
  EXPECT_FALSE(other.allow(anchored));
  EXPECT_EQ(other.compiled_patterns(), 0u);
}

}  // namespace
