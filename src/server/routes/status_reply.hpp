#pragma once
// The status reply the launcher page polls: the activity, the settings, the
// active build and the fixed facts of this run.

#include "server/routes/response.hpp"
#include "server/state/app_state.hpp"

namespace server {

// Takes each lock only for its copy, one after another, and builds the reply
// with none held.
ServerResponse status_reply(AppState& state);

}  // namespace server
