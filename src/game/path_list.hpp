#pragma once
// Lists of paths in one text, as the system writes them: the Java classpath
// and the PATH variable.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"

namespace game {

// Joins the entries with the system's separator. Where quoting is the rule,
// an entry holding the separator is wrapped in double quotes and one holding
// a double quote cannot be written; elsewhere an entry holding the separator
// cannot be written. Nothing is returned when an entry cannot be written.
std::optional<std::string> join_path_list(const std::vector<std::string>& entries,
                                          const platform::Platform& system);

// Splits a list such as PATH. Where quoting is the rule, double quotes group
// a part holding the separator and are removed.
std::vector<std::string> split_path_list(std::string_view text, const platform::Platform& system);

}  // namespace game
