#pragma once
// The hand-over of a staged release: the launcher starts the helper copy of
// itself from the staging folder and waits a short time for its confirmation
// before it exits, so that the helper can replace the launcher's file.

#include "platform/app_error.hpp"
#include "update/staged_release.hpp"
#include "update/update_config.hpp"

namespace update {

// Starts `apply.exe` with this process's id and "check" and waits until the
// file `ready` appears (confirmed: the folder then belongs to the helper,
// which keeps running), the helper ends (failed), or the deadline passes (the
// helper is killed; failed). On failure the staging folder is removed.
Status start_update_helper(StagedRelease release, const UpdateConfig& config = {});

// The `--check-for-updates` mode: stages a newer release and hands it to the
// helper at once. No newer release is success.
Status check_for_updates(const UpdateConfig& config = {});

}  // namespace update
