#pragma once
// The checks a settings change must pass before it is saved.

#include <cstdint>

#include "platform/app_error.hpp"
#include "platform/memory.hpp"
#include "platform/platform.hpp"
#include "settings/settings.hpp"

namespace settings {

using platform::kMinMemoryMb;

// Absolute archive and Minecraft paths, an absolute or bare-named Java, and a
// memory from kMinMemoryMb to `machine_memory_mb`; the first failure is returned.
Status validate_settings(const Settings& settings, std::uint32_t machine_memory_mb,
                         const platform::Platform& system = platform::host());

}  // namespace settings
