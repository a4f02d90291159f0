#include "discord/connection.hpp"

#include <algorithm>
#include <thread>

#include "discord/frame.hpp"
#include "discord/ipc_texts.hpp"
#include "discord/messages.hpp"
#include "discord/socket_paths.hpp"

namespace discord {

namespace {

constexpr std::size_t kNonceBytes = 32;

// Polls until a message that `wanted` accepts arrives, within the reply
// deadline. An error event ends the wait with its error; other messages
// are dropped.
template <class Wanted>
Result<storage::JsonValue> wait_for_message(PresenceConnection& connection, const IpcConfig& config,
                                            Wanted wanted) {
  const auto deadline = std::chrono::steady_clock::now() + config.reply_deadline;
  while (std::chrono::steady_clock::now() < deadline) {
    auto message = TRY(poll_frame(connection));
    if (!message) {
      std::this_thread::sleep_for(config.poll_pause);
      continue;
    }
    if (auto error = error_event(*message)) return std::unexpected(std::move(*error));
    if (wanted(*message)) return std::move(*message);
  }
  return fail(texts::kNoReply);
}

// Reads once and takes every whole frame that is then waiting.
Status take_waiting_frames(PresenceConnection& connection) {
  const auto readable = connection.socket.readable_bytes();
  if (readable && *readable > 0) {
    const std::size_t wanted = std::min({*readable, kMaxFramePayload, connection.received.room()});
    connection.received.append(TRY(connection.socket.receive(wanted)));
  }
  while (auto frame = TRY(connection.received.take())) {
    switch (static_cast<Opcode>(frame->opcode)) {
      case Opcode::ping:
        TRY(write_frame(connection, static_cast<std::uint32_t>(Opcode::pong), frame->payload));
        break;
      case Opcode::message:
        connection.messages.push_back(TRY(storage::parse_json(frame->payload)));
        break;
      case Opcode::close:
        return fail(texts::kClosed);
      default:
        break;
    }
  }
  if (!readable) return std::unexpected(readable.error());
  return {};
}

// Another local user may serve a socket of the same name (in the shared
// temporary folder, or behind a link): it would learn our pid and what is
// played. Such a socket is closed and passed over like one that does not
// answer.
bool served_by_us(const platform::IpcSocket& socket) {
  const auto peer = socket.peer_user_id();
  return peer && *peer == platform::current_user_id();
}

Result<platform::IpcSocket> open_first_socket(const IpcConfig& config) {
  for (const auto& path : ipc_socket_paths(config.socket_folders)) {
    auto socket = platform::IpcSocket::connect(path);
    if (socket && served_by_us(*socket)) return std::move(*socket);
  }
  return fail(texts::kUnavailable);
}

}  // namespace

Result<PresenceConnection> connect(const IpcConfig& config) {
  PresenceConnection connection{TRY(open_first_socket(config)), {}, {}, {}};
  TRY(write_frame(connection, static_cast<std::uint32_t>(Opcode::handshake),
                  handshake_payload(config.application_id)));
  TRY(wait_for_message(connection, config, is_ready_event));
  return connection;
}

Status write_frame(PresenceConnection& connection, std::uint32_t opcode, std::string_view payload) {
  return connection.socket.send_all(encode_frame(opcode, payload));
}

Result<std::optional<storage::JsonValue>> poll_frame(PresenceConnection& connection) {
  if (connection.messages.empty() && !connection.failure) {
    if (auto taken = take_waiting_frames(connection); !taken) {
      connection.failure = std::move(taken.error());
    }
  }
  if (!connection.messages.empty()) {
    storage::JsonValue message = std::move(connection.messages.front());
    connection.messages.pop_front();
    return message;
  }
  if (connection.failure) return std::unexpected(*connection.failure);
  return std::nullopt;
}

Result<storage::JsonValue> send_set_activity(PresenceConnection& connection,
                                             const std::optional<storage::JsonValue>& activity,
                                             const IpcConfig& config) {
  const std::string nonce = TRY(platform::random_hex(kNonceBytes));
  TRY(write_frame(connection, static_cast<std::uint32_t>(Opcode::message),
                  set_activity_request(activity, config.process_id, nonce)));
  return wait_for_message(connection, config, [&nonce](const storage::JsonValue& message) {
    return is_set_activity_reply(message, nonce);
  });
}

}  // namespace discord
