/*
 * Runs a scripted Discord endpoint on a Unix socket in a thread of its own. The serving loop polls
 * a wake pipe, the listener and the current client, and collects received bytes in a buffer. From
 * there whole frames are cut off, shown to the script, recorded and answered. The script, the
 * recorded frames and the client descriptor are shared with the test's thread under one mutex. One
 * client is served at a time, and a new connection replaces the one before.
 */
#include "support/fake_discord.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace test_support {

namespace fs = std::filesystem;

namespace {

// The opcode and the payload length, four bytes each.
constexpr std::size_t kHeaderBytes = 8;

// Reads the lowest byte first on any machine: 05 01 00 00 gives 261. The cast keeps a byte such as
// 0xff from being sign-extended over the bytes already gathered.
std::uint32_t read_u32(const char* bytes) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

// One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed connection
// an error return; otherwise SIGPIPE could end the test process. With a descriptor of -1 it
// returns without sending.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return;  // the launcher has gone; nothing to tell it
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

}  // namespace

storage::JsonValue ReceivedDiscordFrame::json() const {
  auto parsed = storage::parse_json(payload);
  return parsed ? *parsed : storage::JsonValue();
}

std::string discord_frame(std::uint32_t opcode, std::string_view payload) {
  std::string bytes;
  const auto length = static_cast<std::uint32_t>(payload.size());
  for (const std::uint32_t value : {opcode, length}) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(value >> shift));
  }
  bytes.append(payload);
  return bytes;
}

std::string discord_message(const storage::JsonValue& message) {
  return discord_frame(1, message.dump());
}

std::string discord_ready() {
  return discord_message({{"cmd", "DISPATCH"}, {"evt", "READY"}, {"data", {{"v", 1}}}});
}

std::string discord_error_event(const storage::JsonValue& data) {
  return discord_message({{"cmd", "DISPATCH"}, {"evt", "ERROR"}, {"data", data}});
}

// Returns the request's own activity as the data. Passing a nonce makes a reply that need not
// match the request.
std::string discord_reply(const ReceivedDiscordFrame& request, std::optional<std::string> nonce) {
  storage::JsonValue sent = request.json();
  return discord_message({{"cmd", "SET_ACTIVITY"},
                          {"data", sent["args"]["activity"]},
                          {"evt", nullptr},
                          {"nonce", nonce ? storage::JsonValue(*nonce) : sent["nonce"]}});
}

DiscordAnswer answer_like_discord(const ReceivedDiscordFrame& frame) {
  if (frame.opcode == 0) return {{discord_ready()}};
  if (frame.opcode == 1 && frame.json()["cmd"] == "SET_ACTIVITY") return {{discord_reply(frame)}};
  return {};
}

struct FakeDiscordServer::State {
  fs::path path;
  int listener = -1;
  int wake[2] = {-1, -1};
  std::thread thread;

  // Guards the members below it. The path and the descriptors above are set before the thread
  // starts, so they are read without it.
  mutable std::mutex mutex;
  mutable std::condition_variable arrived;
  DiscordScript script;
  std::vector<ReceivedDiscordFrame> frames;
  int client = -1;
  int connections = 0;

  // The caller holds the mutex, or has already joined the thread. Resetting to -1 makes a second
  // call harmless.
  void close_client() {
    if (client >= 0) ::close(client);
    client = -1;
  }

  // Takes the whole frames off `buffer` and answers each.
  void answer(std::string& buffer) {
    while (buffer.size() >= kHeaderBytes) {
      const std::uint32_t length = read_u32(buffer.data() + 4);
      // A frame may arrive in pieces: a payload of 5 bytes needs 13 in the buffer, and with 12
      // everything stays there until more comes.
      if (buffer.size() < kHeaderBytes + length) return;
      std::unique_lock lock(mutex);
      ReceivedDiscordFrame frame{read_u32(buffer.data()), buffer.substr(kHeaderBytes, length),
                                 connections};
      buffer.erase(0, kHeaderBytes + length);
      // The script is copied and then run without the mutex, so it may call the server's own
      // methods, such as frames(), without a deadlock. The current frame is not recorded yet at
      // that point.
      DiscordScript current = script;
      lock.unlock();
      DiscordAnswer reply = current(frame);
      lock.lock();
      frames.push_back(std::move(frame));
      // The mutex stays held through the writes and any hang-up, so a waiting test continues only
      // once the answer has been dealt with.
      arrived.notify_all();
      for (const auto& bytes : reply.writes) write_all(client, bytes);
      if (reply.hang_up) {
        close_client();
        buffer.clear();
        return;
      }
    }
  }

  void serve() {
    std::string buffer;
    for (;;) {
      int watched;
      {
        std::lock_guard lock(mutex);
        watched = client;
      }
      pollfd fds[] = {{wake[0], POLLIN, 0}, {listener, POLLIN, 0}, {watched, POLLIN, 0}};
      // The client's slot is left out while there is none. There is no time limit, so the wake
      // pipe is what ends an idle wait.
      if (::poll(fds, watched >= 0 ? 3 : 2, -1) < 0 && errno != EINTR) return;
      if (fds[0].revents != 0) return;
      if (fds[1].revents & POLLIN) {
        const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted >= 0) {
          std::lock_guard lock(mutex);
          close_client();
          client = accepted;
          ++connections;
          // Half a frame from the old connection must not be joined to bytes from the new one. The
          // loop then starts over because the poll results describe the old client.
          buffer.clear();
          continue;
        }
      }
      if (watched >= 0 && fds[2].revents != 0) {
        char chunk[65536];
        const ssize_t got = ::recv(watched, chunk, sizeof chunk, 0);
        std::lock_guard lock(mutex);
        if (client != watched) continue;  // the test hung up meanwhile
        // Zero is the end of the stream, which is also what the shutdown in hang_up leads to.
        if (got <= 0) {
          close_client();
          buffer.clear();
          continue;
        }
        buffer.append(chunk, static_cast<std::size_t>(got));
      }
      // This takes the mutex itself, so the lock above has to be released first.
      answer(buffer);
    }
  }
};

FakeDiscordServer::FakeDiscordServer(fs::path socket_path, DiscordScript script)
    : state_(std::make_shared<State>()) {
  state_->path = std::move(socket_path);
  state_->script = std::move(script);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& name = state_->path.native();
  // Keeps one byte for the terminating zero, which comes from the zeroed address since only the
  // name is copied.
  if (name.size() >= sizeof(address.sun_path)) throw std::runtime_error("socket path too long");
  std::memcpy(address.sun_path, name.data(), name.size());
  state_->listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (state_->listener < 0 ||
      ::bind(state_->listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(state_->listener, 8) != 0 || ::pipe2(state_->wake, O_CLOEXEC) != 0) {
    throw std::runtime_error("the fake Discord server cannot listen: " +
                             std::string(std::strerror(errno)));
  }
  // The listener is ready before this, so a client can connect as soon as the constructor returns.
  // The thread holds its own share of the state.
  state_->thread = std::thread([state = state_] { state->serve(); });
}

FakeDiscordServer::~FakeDiscordServer() {
  (void)!::write(state_->wake[1], "x", 1);
  // The byte on the pipe ends the loop, and the descriptors are closed only after the join;
  // otherwise the thread could poll a number already closed or reused.
  state_->thread.join();
  state_->close_client();
  ::close(state_->listener);
  ::close(state_->wake[0]);
  ::close(state_->wake[1]);
  // Closing a Unix socket leaves its name on the disk, where it would make a later bind to the
  // same path fail.
  std::error_code ignored;
  fs::remove(state_->path, ignored);
}

// Applies from the next frame; one being answered keeps the script it started with.
void FakeDiscordServer::set_script(DiscordScript script) {
  std::lock_guard lock(state_->mutex);
  state_->script = std::move(script);
}

std::vector<ReceivedDiscordFrame> FakeDiscordServer::frames() const {
  std::lock_guard lock(state_->mutex);
  return state_->frames;
}

std::vector<storage::JsonValue> FakeDiscordServer::activities() const {
  std::vector<storage::JsonValue> found;
  for (const auto& frame : frames()) {
    auto message = frame.json();
    if (frame.opcode == 1 && message.is_object() && message.value("cmd", "") == "SET_ACTIVITY") {
      found.push_back(message["args"]["activity"]);
    }
  }
  return found;
}

// The condition is checked at once, so frames already received count. It runs with the mutex held
// and must not call this server's methods.
bool FakeDiscordServer::wait_until(
    const std::function<bool(const std::vector<ReceivedDiscordFrame>&)>& done) const {
  std::unique_lock lock(state_->mutex);
  return state_->arrived.wait_for(lock, std::chrono::seconds(30),
                                  [&] { return done(state_->frames); });
}

bool FakeDiscordServer::wait_for_frames(std::size_t count) const {
  return wait_until([count](const auto& frames) { return frames.size() >= count; });
}

// The mutex keeps these bytes from landing in the middle of a scripted answer. Without a
// connection they are dropped silently.
void FakeDiscordServer::send(std::string_view bytes) {
  std::lock_guard lock(state_->mutex);
  write_all(state_->client, bytes);
}

void FakeDiscordServer::hang_up() {
  // The serving thread sees the end of its side and closes the socket.
  std::lock_guard lock(state_->mutex);
  // Closing the descriptor here could free its number while the serving thread still polls or
  // reads it.
  if (state_->client >= 0) ::shutdown(state_->client, SHUT_RDWR);
}

}  // namespace test_support
