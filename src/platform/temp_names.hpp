#pragma once
// The form of every temporary name the launcher gives a file or a folder:
// a fixed prefix and six random letters or digits. The code that makes them
// and the start-up that removes those an ended process left share it.

#include <cstddef>
#include <string_view>

namespace platform {

inline constexpr std::size_t kTempNameSuffixLength = 6;

// `name` is `prefix` followed by exactly six ASCII letters or digits.
bool has_temp_name_form(std::string_view name, std::string_view prefix);

}  // namespace platform
