#pragma once
// The launcher's self-update: finding, staging and applying a newer signed
// release. Until it is built, no release is ever found newer and the helper
// side refuses to run; the rest of the launcher already calls it as it will.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/app_error.hpp"
#include "update/staged_release.hpp"

namespace update {

// Downloads and verifies a newer release into a staging folder; nothing when
// the running launcher is the newest.
Result<std::optional<StagedRelease>> download_launcher_release();

// Stages a newer release and starts the helper with it; nothing newer is success.
Status check_for_updates();

// Removes a staging folder left by a finished update. Never fails.
void finish_launcher_release(const std::filesystem::path& folder);

// The helper's side: replaces the launcher of `launcher_process_id` with the
// staged one and starts it, visibly when `open`.
Status apply_launcher_release(std::uint32_t launcher_process_id, bool open);

// Starts the helper copy of the staging folder and waits for it to confirm.
Status start_update_helper(StagedRelease release);

}  // namespace update
