#pragma once
// The status reply the launcher page polls: the activity, the settings, the
// active build and the fixed facts of this run.

#include "server/routes/response.hpp"
#include "server/state/app_state.hpp"

namespace server {

// Copies the settings, the active build and the activity, each under its own
// lock and one after another; then, with no lock held, looks at the disk
// (the archive file, the build's game folder) and builds the reply. The
// writers of those values hold their locks only to replace them, never while
// they save or check files, so a poll waits for no disk.
ServerResponse status_reply(AppState& state);

}  // namespace server
