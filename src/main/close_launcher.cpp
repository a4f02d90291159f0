/*
 * Takes the staged release only after hiding the window, so starting the helper does not hold that
 * up.
 */
#include "main/close_launcher.hpp"

namespace main {

void close_launcher(platform::DesktopHost& host, update::UpdateReceiver& updates,
                    const UpdateHelperStarter& start_update_helper) {
  host.hide_window();
  if (auto staged = updates.try_receive()) {
    (void)start_update_helper(std::move(*staged));
  }
}

}  // namespace main
