/*
 * Decides whether a library or argument entry is meant for this system. allow goes through the
 * entry's rules in order, rule_applies tests the conditions of each, and os_applies compares name,
 * architecture and version with the platform description. Compiled version patterns are shared
 * between calls through patterns_, so a check may change the object.
 */
#include "game/rules.hpp"

#include <re2/re2.h>

#include <algorithm>

namespace game {

namespace {

using storage::JsonValue;

// The member when it is there with the wanted type, else null: a test whose
// member is missing or of another type is skipped.
const JsonValue* member_of_type(const JsonValue& object, const char* key, JsonValue::value_t type) {
  auto found = object.find(key);
  if (found == object.end() || found->type() != type) return nullptr;
  return &*found;
}

// With every feature off, a rule applies only if it asks for false throughout. An empty object
// passes; a value that is not a boolean fails.
bool features_apply(const JsonValue& features) {
  return std::all_of(features.begin(), features.end(), [](const JsonValue& value) {
    return value.is_boolean() && !value.get<bool>();
  });
}

}  // namespace

VersionRules::VersionRules(const platform::Platform& system) : system_(system) {}
VersionRules::~VersionRules() = default;

bool VersionRules::version_matches(const std::string& pattern) {
  auto found = patterns_.find(pattern);
  if (found == patterns_.end()) {
    // Patterns come from downloaded files: RE2 runs in linear time and reports
    // a pattern it cannot compile instead of throwing.
    RE2::Options options;
    options.set_log_errors(false);
    found = patterns_.emplace(pattern, std::make_unique<RE2>(pattern, options)).first;
  }
  const RE2& expression = *found->second;
  // The match is unanchored: the pattern "10" also matches "6.10", while "^10" does not.
  return expression.ok() && RE2::PartialMatch(system_.rules_os_version, expression);
}

// The tests present must all pass, so an empty object applies to every system.
bool VersionRules::os_applies(const JsonValue& os) {
  if (auto name = member_of_type(os, "name", JsonValue::value_t::string)) {
    if (name->get_ref<const std::string&>() != system_.rules_os_name) return false;
  }
  if (auto arch = member_of_type(os, "arch", JsonValue::value_t::string)) {
    const auto& names = system_.rules_arch_names;
    if (std::find(names.begin(), names.end(), arch->get_ref<const std::string&>()) == names.end()) {
      return false;
    }
  }
  if (auto version = member_of_type(os, "version", JsonValue::value_t::string)) {
    if (!version_matches(version->get_ref<const std::string&>())) return false;
  }
  return true;
}

bool VersionRules::rule_applies(const JsonValue& rule) {
  if (!rule.is_object()) return true;
  if (auto os = member_of_type(rule, "os", JsonValue::value_t::object)) {
    if (!os_applies(*os)) return false;
  }
  if (auto features = member_of_type(rule, "features", JsonValue::value_t::object)) {
    if (!features_apply(*features)) return false;
  }
  return true;
}

bool VersionRules::allow(const JsonValue& entry) {
  if (!entry.is_object()) return true;
  auto rules = entry.find("rules");
  if (rules == entry.end() || !rules->is_array()) return true;
  bool allowed = false;
  for (const auto& rule : *rules) {
    if (!rule_applies(rule)) continue;
    // Each applying rule overwrites the verdict. With a plain "allow" followed by a "disallow" for
    // osx, the entry is refused on osx and allowed elsewhere. A missing or non-text action counts
    // as a refusal, and the null test must come first because indexing a constant object needs the
    // key to exist.
    allowed = member_of_type(rule, "action", JsonValue::value_t::string) != nullptr &&
              rule["action"] == "allow";
  }
  return allowed;
}

}  // namespace game
