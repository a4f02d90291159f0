#pragma once
// A scripted Discord client for tests: it listens on a Unix socket, answers
// every frame it receives as its script says and records them all, so a
// test can check what the launcher sent, in which order and on which
// connection. The test may also write raw bytes to the connection itself or
// hang up.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/json.hpp"

namespace test_support {

struct ReceivedDiscordFrame {
  std::uint32_t opcode = 0;
  std::string payload;
  int connection = 0;  // 1 for the first connection accepted, 2 for the next…

  // The payload as JSON (null when it is not JSON).
  storage::JsonValue json() const;
};

// What the server does in answer to one received frame.
struct DiscordAnswer {
  std::vector<std::string> writes;  // raw bytes, each written on its own
  bool hang_up = false;             // after the writes, close the connection
};

using DiscordScript = std::function<DiscordAnswer(const ReceivedDiscordFrame&)>;

// Bytes of frames the server may send.
std::string discord_frame(std::uint32_t opcode, std::string_view payload);
std::string discord_message(const storage::JsonValue& message);  // opcode 1
std::string discord_ready();
std::string discord_error_event(const storage::JsonValue& data);
// The reply to a SET_ACTIVITY request, with its nonce or the one given.
std::string discord_reply(const ReceivedDiscordFrame& request,
                          std::optional<std::string> nonce = std::nullopt);

// The client's ordinary conduct: the ready event for a handshake, a reply for
// every SET_ACTIVITY request, nothing for anything else.
DiscordAnswer answer_like_discord(const ReceivedDiscordFrame& frame);

class FakeDiscordServer {
 public:
  explicit FakeDiscordServer(std::filesystem::path socket_path,
                             DiscordScript script = answer_like_discord);
  ~FakeDiscordServer();
  FakeDiscordServer(const FakeDiscordServer&) = delete;
  FakeDiscordServer& operator=(const FakeDiscordServer&) = delete;

  void set_script(DiscordScript script);

  std::vector<ReceivedDiscordFrame> frames() const;
  // The received SET_ACTIVITY requests' `args.activity`, in order.
  std::vector<storage::JsonValue> activities() const;
  // Waits until the frames received so far satisfy `done`, or fails after a
  // bound long enough for any healthy run.
  bool wait_until(const std::function<bool(const std::vector<ReceivedDiscordFrame>&)>& done) const;
  // Waits until at least `count` frames have come.
  bool wait_for_frames(std::size_t count) const;

  // Writes raw bytes to the current connection, from the test's thread.
  void send(std::string_view bytes);
  // Closes the current connection; the server keeps listening.
  void hang_up();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace test_support
