#pragma once
// One connection to the Discord client: finding its socket, the handshake,
// reading frames without waiting (pings are answered on the way) and the
// one request the launcher makes, setting or clearing the activity. Used by
// the presence thread alone, which drops the connection on any error.

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "discord/application_id.hpp"
#include "discord/frame.hpp"
#include "platform/app_error.hpp"
#include "platform/ipc_socket.hpp"
#include "platform/system.hpp"
#include "storage/json.hpp"

namespace discord {

struct IpcConfig {
  // Searched in this order, each for discord-ipc-0 to discord-ipc-9.
  std::vector<std::filesystem::path> socket_folders =
      platform::discord_ipc_folders(platform::process_environment());
  std::string application_id{kApplicationId};
  // The `pid` of the activity requests.
  std::uint32_t process_id = platform::current_process_id();
  // How long the handshake and every request wait for their answer, and the
  // pause between two looks at the socket meanwhile.
  std::chrono::milliseconds reply_deadline{2000};
  std::chrono::milliseconds poll_pause{25};
};

struct PresenceConnection {
  platform::IpcSocket socket;
  FrameBuffer received;
  // Messages taken off the socket and not yet handed out, oldest first, and
  // the failure that came after them. They come from one read at most.
  std::deque<storage::JsonValue> messages;
  std::optional<AppError> failure;
};

// Opens the first socket that answers and is served by our own user, and
// completes the handshake: fails
// with "Discord IPC is unavailable" when none opens, "Discord did not reply"
// without the ready event in time, or the text of the client's error event.
// Frames that came after the ready event stay buffered for later polls.
Result<PresenceConnection> connect(const IpcConfig& config);

// Writes one whole frame.
Status write_frame(PresenceConnection& connection, std::uint32_t opcode, std::string_view payload);

// Returns the next message, or none yet; never waits. When no message is
// left from the last read, it reads what has arrived (at most 65536 bytes,
// once) and takes every whole frame in it: pings are answered at once with a
// pong of the same payload, messages kept in order for this poll and the
// next ones, other frames dropped; a close frame fails with "Discord closed
// IPC". Messages that arrived before a failure are still returned first.
Result<std::optional<storage::JsonValue>> poll_frame(PresenceConnection& connection);

// Sends SET_ACTIVITY with a fresh nonce (none clears the activity) and
// returns the client's reply carrying that nonce. Replies to other requests
// are skipped; an error event fails the request.
Result<storage::JsonValue> send_set_activity(PresenceConnection& connection,
                                             const std::optional<storage::JsonValue>& activity,
                                             const IpcConfig& config);

}  // namespace discord
