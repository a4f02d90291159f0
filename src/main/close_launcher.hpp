#pragma once
// What closing the launcher does before the process ends: the window goes at
// once, and a release the update thread has staged is handed to the helper.

#include <functional>

#include "platform/app_error.hpp"
#include "platform/desktop_host.hpp"
#include "update/staged_release.hpp"

namespace main {

using UpdateHelperStarter = std::function<Status(update::StagedRelease)>;

// Hides the window, takes a staged release from the channel without waiting
// and, when there is one, starts the update helper with it. The helper's
// failure is dropped: the launcher closes all the same.
void close_launcher(platform::DesktopHost& host, update::UpdateReceiver& updates,
                    const UpdateHelperStarter& start_update_helper);

}  // namespace main
