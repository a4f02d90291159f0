/*
 * Checks reading, writing and ordering of semantic versions. Text goes through the parser and is
 * then written back or compared, so the ordering tests depend on the parser accepting their
 * inputs. Unlike standard precedence, the release order here also counts build identifiers.
 */
#include "update/semantic_version.hpp"

#include <gtest/gtest.h>

#include "update/release.hpp"

namespace {

using update::parse_semantic_version;

TEST(SemanticVersion, ReadsTheGrammarAndWritesItBackUnchanged) {
  // 18446744073709551615 is the largest unsigned 64-bit number. Leading zeros are fine in a build
  // identifier such as `0001`, while the next test refuses them in the pre-release `01`.
  for (const char* text : {"0.2.17", "1.0.0-alpha.1", "1.0.0+20130313144700", "1.0.0-rc.1+build.01",
                           "18446744073709551615.0.0", "1.0.0-x-y-z.--", "1.0.0+0001"}) {
    auto version = parse_semantic_version(text);
    ASSERT_TRUE(version) << text << ": " << version.error().whole();
    EXPECT_EQ(update::to_string(*version), text);
  }
}

TEST(SemanticVersion, RefusesWhatTheGrammarDoesNotAllow) {
  // 18446744073709551616 is one past the 64-bit range and must be refused, not wrapped to 0.
  for (const char* text : {"", "v0.2.17", "0.2", "0.2.17.1", "01.2.3", "1.02.3", "1.2.03", "1.2.3-",
                           "1.2.3+", "1.2.3-01", "1.2.3-a..b", "1.2.3-a_b", "1.2.3+a+b",
                           "18446744073709551616.0.0", " 1.2.3", "1.2.3 ", "1.-2.3", "1.2.3-é"}) {
    EXPECT_FALSE(parse_semantic_version(text)) << text;
  }
}

TEST(SemanticVersion, ReleaseOrderAgainstTheRunningVersion) {
  struct Case {
    const char* version;
    bool newer;
  };
  // The rows are relative to a running 0.2.17. Numbers compare by value: 0.2.9 is older because 9
  // < 17, though it would sort later as text.
  const Case cases[] = {
      {"0.2.17", false},  {"0.2.17-beta", false}, {"0.2.16", false},
      {"0.2.17+1", true}, {"0.2.18-rc.1", true},  {"0.3.0", true},
      {"0.10.0", true},   {"1.0.0", true},        {"0.2.9", false},
  };
  for (const auto& c : cases) {
    const auto version = parse_semantic_version(c.version).value();
    EXPECT_EQ(update::is_newer_release(version, update::running_launcher_version()), c.newer)
        << c.version;
  }
}

// Build numbers of equal value still differ: `+1` comes before `+01`. The 20-digit and 21-digit
// identifiers exceed 64 bits, so they cannot be compared through a 64-bit integer.
TEST(SemanticVersion, ReleaseOrderOfPreReleaseAndBuildIdentifiers) {
  // Each pair: the first comes strictly before the second.
  const std::pair<const char*, const char*> ascending[] = {
      {"1.0.0-alpha", "1.0.0-alpha.1"},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta"},
      {"1.0.0-alpha.beta", "1.0.0-beta"},
      {"1.0.0-beta.2", "1.0.0-beta.11"},
      {"1.0.0-rc.1", "1.0.0"},
      {"1.0.0", "1.0.0+0"},
      {"1.0.0+1", "1.0.0+01"},
      {"1.0.0+2", "1.0.0+10"},
      {"1.0.0+9", "1.0.0+a"},
      {"1.0.0+a", "1.0.0+a.1"},
      {"1.0.0+A", "1.0.0+a"},
      {"1.0.0-rc.1+zzz", "1.0.0"},
      {"1.0.0-9", "1.0.0-a"},
      {"1.0.0-99999999999999999999", "1.0.0-100000000000000000000"},
  };
  for (const auto& [lower, higher] : ascending) {
    const auto a = parse_semantic_version(lower).value();
    const auto b = parse_semantic_version(higher).value();
    EXPECT_TRUE(update::release_order(a, b) < 0) << lower << " < " << higher;
    EXPECT_TRUE(update::release_order(b, a) > 0) << higher << " > " << lower;
  }
  const auto same = parse_semantic_version("1.0.0-rc.1+b.2").value();
  EXPECT_TRUE(update::release_order(same, same) == 0);
}

}  // namespace
