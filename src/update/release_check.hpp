#pragma once
// Finds a newer signed release on the site and stages it in a fresh folder of
// the temporary folder, beside the manifest and a copy of the running
// launcher that later applies it. The running launcher is left untouched.

#include <optional>

#include "platform/app_error.hpp"
#include "update/staged_release.hpp"
#include "update/update_config.hpp"

namespace update {

// Nothing when the site offers no newer release (any status but 200, or a
// version not after the running one). A failure after the staging folder was
// made removes it.
Result<std::optional<StagedRelease>> download_launcher_release(const UpdateConfig& config = {});

}  // namespace update
