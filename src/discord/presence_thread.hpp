#pragma once
// The presence thread: it owns the receiving end of the presence channel and
// keeps the newest activity it received on the player's Discord profile,
// connecting to the client whenever it can and again after any failure.

#include <chrono>

#include "discord/activities.hpp"
#include "discord/connection.hpp"
#include "discord/presence_cell.hpp"
#include "platform/channel.hpp"

namespace discord {

// The thread's name; Linux keeps at most 15 bytes of one.
inline constexpr const char* kPresenceThreadName = "discordpresence";

struct PresenceConfig {
  IpcConfig ipc;
  // How long the thread waits for a new activity before it looks at the
  // connection again (polling it, answering pings), or, without one, before
  // it tries to connect again.
  std::chrono::milliseconds connected_wait{1000};
  std::chrono::milliseconds disconnected_wait{4000};
  // The links of the main-menu activity shown from the start.
  ActivityLinks links = built_in_links();
};

// Fills the presence cell once per process: makes the channel, starts the
// detached presence thread with the receiving end and stores the sending
// end. A thread that cannot start is ignored; the sending end is stored all
// the same and its sends then fail.
void spawn_presence_thread(PresenceCell& presence, const PresenceConfig& config = {});

// The thread's body: names the thread, runs the presence loop and then lets
// the receiving end go.
void presence_thread_entry(platform::Receiver<PresenceMessage> receiver,
                           const PresenceConfig& config);

// The presence loop. It starts with the main menu, sends the current
// activity on every new connection and whenever a newer one arrives (of
// several waiting, only the last), and keeps the connection polled. Errors
// only cost the connection. Returns once every sender is gone, after
// clearing the activity when connected.
void presence_thread_main(platform::Receiver<PresenceMessage>& receiver,
                          const PresenceConfig& config);

}  // namespace discord
