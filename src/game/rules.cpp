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

bool version_matches(const std::string& pattern, const std::string& version) {
  // Patterns come from downloaded files: RE2 runs in linear time and reports
  // a pattern it cannot compile instead of throwing.
  RE2::Options options;
  options.set_log_errors(false);
  const RE2 expression(pattern, options);
  return expression.ok() && RE2::PartialMatch(version, expression);
}

bool os_applies(const JsonValue& os, const platform::Platform& system) {
  if (auto name = member_of_type(os, "name", JsonValue::value_t::string)) {
    if (name->get_ref<const std::string&>() != system.rules_os_name) return false;
  }
  if (auto arch = member_of_type(os, "arch", JsonValue::value_t::string)) {
    const auto& names = system.rules_arch_names;
    if (std::find(names.begin(), names.end(), arch->get_ref<const std::string&>()) == names.end()) {
      return false;
    }
  }
  if (auto version = member_of_type(os, "version", JsonValue::value_t::string)) {
    if (!version_matches(version->get_ref<const std::string&>(), system.rules_os_version)) {
      return false;
    }
  }
  return true;
}

bool features_apply(const JsonValue& features) {
  return std::all_of(features.begin(), features.end(), [](const JsonValue& value) {
    return value.is_boolean() && !value.get<bool>();
  });
}

bool rule_applies(const JsonValue& rule, const platform::Platform& system) {
  if (!rule.is_object()) return true;
  if (auto os = member_of_type(rule, "os", JsonValue::value_t::object)) {
    if (!os_applies(*os, system)) return false;
  }
  if (auto features = member_of_type(rule, "features", JsonValue::value_t::object)) {
    if (!features_apply(*features)) return false;
  }
  return true;
}

}  // namespace

bool rules_allow(const JsonValue& entry, const platform::Platform& system) {
  if (!entry.is_object()) return true;
  auto rules = entry.find("rules");
  if (rules == entry.end() || !rules->is_array()) return true;
  bool allowed = false;
  for (const auto& rule : *rules) {
    if (!rule_applies(rule, system)) continue;
    allowed = member_of_type(rule, "action", JsonValue::value_t::string) != nullptr &&
              rule["action"] == "allow";
  }
  return allowed;
}

}  // namespace game
