/*
 * Answers platform::Environment lookups from one in-memory map, which the constructor and set
 * fill, so the variables of the real process don't show through.
 */
#pragma once
// An environment holding only the variables a test gives it.

#include <map>
#include <optional>
#include <string>

#include "platform/system.hpp"

namespace test_support {

class FixedEnvironment final : public platform::Environment {
 public:
  FixedEnvironment() = default;
  FixedEnvironment(std::initializer_list<std::pair<const std::string, std::string>> values)
      : values_(values) {}

  std::optional<std::string> get(const std::string& name) const override {
    auto found = values_.find(name);
    // A variable with empty text reads as unset, so set(name, "") hides it although the map keeps
    // the entry.
    if (found == values_.end() || found->second.empty()) return std::nullopt;
    return found->second;
  }
  void set(const std::string& name, std::string value) { values_[name] = std::move(value); }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace test_support
