#pragma once
// Which entry names a build archive may hold and where each one lands under
// the instance's game folder. Pure: names only, no file is touched.

#include <string>
#include <string_view>

#include "platform/app_error.hpp"

namespace pack {

// The two names of the description file, looked up in this order.
inline constexpr char kDescriptionName[] = "harbor.json";
inline constexpr char kOlderDescriptionName[] = "corvantis.json";

// The name with every backslash turned into a forward slash.
std::string normalise_entry_name(std::string_view name);

// A folder entry's name, as stored, ends with a slash or a backslash.
bool is_folder_entry_name(std::string_view stored_name);

// Exactly one of the two description names (root entries only).
bool is_description_name(std::string_view normalised);

// The relative path (components joined by "/", no trailing slash) of an
// entry that may be unpacked, or the rule that refuses it: a component that
// is no safe file name, a root folder given as a file, or a root name other
// than the build's folders and files.
Result<std::string> check_archive_entry_path(std::string_view normalised);

}  // namespace pack
