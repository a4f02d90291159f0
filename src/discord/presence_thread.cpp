#include "discord/presence_thread.hpp"

#include <system_error>
#include <thread>

#include "platform/system.hpp"

namespace discord {

void spawn_presence_thread(discord::PresenceCell& presence) {
  presence.init_once([] {
    auto [sender, receiver] = platform::make_channel<discord::PresenceMessage>();
    try {
      std::thread([receiver = std::move(receiver)]() mutable {
        platform::name_current_thread("discord-presence");
        try {
          presence_thread_entry(std::move(receiver));
        } catch (...) {
          // The presence is a nicety: its failure must not end the launcher.
        }
      }).detach();
    } catch (const std::system_error&) {
      // No thread: the receiving end went with the callable, so sends fail.
    }
    return std::move(sender);
  });
}

void presence_thread_entry(platform::Receiver<discord::PresenceMessage> receiver) {
  while (receiver.receive()) {
  }
}

}  // namespace discord
