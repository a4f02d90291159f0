/*
 * Runs one loop on a detached thread that alternates between tending the connection and waiting on
 * the channel. The wait leaves the newest activity in current_ and raises to_send_; the next look
 * at the connection sends it. An error simply empties connection_, and a following round connects
 * again. This state belongs to the loop object and is touched by its own thread alone, so it needs
 * no lock.
 */
#include "discord/presence_thread.hpp"

#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/system.hpp"

namespace discord {

namespace {

class PresenceLoop {
 public:
  PresenceLoop(platform::Receiver<PresenceMessage>& receiver, const PresenceConfig& config)
      : receiver_(receiver), config_(config), current_(idle_activity(config.links)) {}

  void run() {
    for (;;) {
      look_at_connection();
      if (!wait_for_activity()) break;
    }
    if (connection_) (void)send_set_activity(*connection_, std::nullopt, config_.ipc);
  }

 private:
  void look_at_connection() {
    if (!connection_) {
      auto opened = connect(config_.ipc);
      if (!opened) {
        to_send_ = true;
        return;
      }
      connection_.emplace(std::move(*opened));
      send_current();
    } else if (to_send_) {
      send_current();
    } else {
      // With nothing to send, the round is spent reading, which is how a client that has gone away
      // is noticed.
      drain();
    }
  }

  void send_current() {
    if (!send_set_activity(*connection_, current_, config_.ipc)) connection_.reset();
    // Lowered even after a failed send: the connection is gone then, and opening the next one
    // sends current_ whatever the flag says.
    to_send_ = false;
  }

  // Takes every message that has arrived (pings are answered on the way).
  void drain() {
    for (;;) {
      auto message = poll_frame(*connection_);
      if (!message) {
        connection_.reset();
        return;
      }
      if (!*message) return;
    }
  }

  // Waits for new activities until the deadline; false once every sender
  // is gone.
  bool wait_for_activity() {
    const auto wait = connection_ ? config_.connected_wait : config_.disconnected_wait;
    auto received = receiver_.receive_until(std::chrono::steady_clock::now() + wait);
    // A passed deadline counts as true, so the loop goes back to the connection; the other end of
    // receiving stops it.
    if (!received) return received.error() == platform::ReceiveEnd::deadline_passed;
    current_ = std::move(*received);
    while (auto newer = receiver_.try_receive()) current_ = std::move(*newer);
    to_send_ = true;
    return true;
  }

  // Both are references, so the receiver and the configuration must outlive run().
  platform::Receiver<PresenceMessage>& receiver_;
  const PresenceConfig& config_;
  storage::JsonValue current_;
  std::optional<PresenceConnection> connection_;
  bool to_send_ = true;
};

}  // namespace

void spawn_presence_thread(PresenceCell& presence, const PresenceConfig& config) {
  presence.init_once([&config] {
    auto [sender, receiver] = platform::make_channel<PresenceMessage>();
    try {
      // The configuration is captured by value because the caller's may be the temporary of the
      // default argument, which the detached thread outlives.
      std::thread([receiver = std::move(receiver), config]() mutable {
        presence_thread_entry(std::move(receiver), config);
      }).detach();
    } catch (const std::system_error&) {
      // No thread: the receiving end went with the callable, so sends fail.
    }
    return std::move(sender);
  });
}

void presence_thread_entry(platform::Receiver<PresenceMessage> receiver,
                           const PresenceConfig& config) {
  platform::name_current_thread(kPresenceThreadName);
  try {
    presence_thread_main(receiver, config);
  } catch (...) {
    // The presence is a nicety: its failure must not end the launcher.
  }
}

void presence_thread_main(platform::Receiver<PresenceMessage>& receiver,
                          const PresenceConfig& config) {
  PresenceLoop(receiver, config).run();
}

}  // namespace discord
