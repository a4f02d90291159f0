#pragma once
// The presence thread: it owns the receiving end of the presence channel and
// keeps the Discord client's activity in step with what it receives.

#include "platform/channel.hpp"
#include "discord/presence_cell.hpp"

namespace discord {

// Fills the presence cell once per process: makes the channel, starts the
// detached thread "discord-presence" with the receiving end and stores the
// sending end. A thread that cannot start is ignored; the sending end is
// stored all the same and its sends then fail.
void spawn_presence_thread(discord::PresenceCell& presence);

// The body of the presence thread. Until it talks to the Discord client it
// only takes every message off the channel, until every sender is gone.
void presence_thread_entry(platform::Receiver<discord::PresenceMessage> receiver);

}  // namespace discord
