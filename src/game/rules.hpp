#pragma once
// The platform rules that guard libraries and arguments of a version profile.

#include "platform/platform.hpp"
#include "storage/json.hpp"

namespace game {

// True when the rules of `entry` (a library or an argument object) allow it on
// the given system, with every optional feature switched off. An entry
// without a "rules" array is allowed; an empty array allows nothing; of the
// rules that apply, the last decides, and none applying means not allowed.
bool rules_allow(const storage::JsonValue& entry, const platform::Platform& system);

}  // namespace game
