#include "main/update_threads.hpp"

#include "update/self_update.hpp"

namespace main {

void update_check_thread(update::UpdateSender sender) {
  auto staged = update::download_launcher_release();
  if (!staged || !*staged) return;
  sender.send(std::move(**staged));
}

void finish_release_thread(std::filesystem::path folder) {
  update::finish_launcher_release(folder);
}

}  // namespace main
