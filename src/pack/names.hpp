#pragma once
// Tests for names that come from outside (archive entries, version ids, map
// ids, world folders) before they become part of a path.

#include <string_view>

namespace pack {

// True when `name` (UTF-8) may be one component of a Windows path: not empty,
// not ending in a space or full stop, free of control characters and of
// < > : " / \ | ? *, and not a device name such as CON or COM1 before its
// first full stop. Text that is not valid UTF-8 is never safe. No length limit.
bool is_safe_file_name(std::string_view name);

// True when `id` is a safe file name of at most 128 bytes made only of ASCII
// letters, digits and "+", ".", "_", "-".
bool is_valid_version_id(std::string_view id);

// True when `id` is a catalog map id: 1 to 32 characters, each "-", a digit or
// a lowercase ASCII letter, and a safe file name.
bool is_valid_map_id(std::string_view id);

}  // namespace pack
