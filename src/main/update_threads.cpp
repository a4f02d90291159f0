/*
 * Runs the self-update calls on their threads, passing a staged release on through the channel.
 */
#include "main/update_threads.hpp"

#include "update/self_update.hpp"

namespace main {

void update_check_thread(update::UpdateSender sender, const update::UpdateConfig& config) {
  auto staged = update::download_launcher_release(config);
  // The first test covers a failed check, the second one that staged nothing.
  if (!staged || !*staged) return;
  sender.send(std::move(**staged));
}

void finish_release_thread(const std::filesystem::path& folder,
                           const update::UpdateConfig& config) {
  update::finish_launcher_release(folder, config);
}

}  // namespace main
