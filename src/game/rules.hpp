#pragma once
// The platform rules that guard libraries and arguments of a version profile.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/platform.hpp"
#include "storage/json.hpp"

namespace re2 {
class RE2;
}

namespace game {

// Evaluates the rules of the entries of one version chain on a system, with
// every optional feature switched off. Each "os"."version" pattern is
// compiled once, at its first use, and kept for the checks that follow; make
// one per chain and use it from one thread.
class VersionRules {
 public:
  explicit VersionRules(const platform::Platform& system);
  ~VersionRules();
  VersionRules(const VersionRules&) = delete;
  VersionRules& operator=(const VersionRules&) = delete;

  // True when the rules of `entry` (a library or an argument object) allow
  // it. An entry without a "rules" array is allowed; an empty array allows
  // nothing; of the rules that apply, the last decides, and none applying
  // means not allowed.
  bool allow(const storage::JsonValue& entry);

  // How many distinct patterns were compiled so far.
  std::size_t compiled_patterns() const { return patterns_.size(); }

 private:
  bool rule_applies(const storage::JsonValue& rule);
  bool os_applies(const storage::JsonValue& os);
  bool version_matches(const std::string& pattern);

  const platform::Platform system_;
  // A pattern that does not compile is kept too, and never matches.
  std::map<std::string, std::unique_ptr<re2::RE2>, std::less<>> patterns_;
};

}  // namespace game
