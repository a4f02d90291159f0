#pragma once
// The once-set sending end of the presence channel. The play jobs send the
// activity to show through it; before the presence thread has been started
// nothing is sent.

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/channel.hpp"
#include "storage/json.hpp"

namespace discord {

// An activity object, as the Discord client shows it.
using PresenceMessage = storage::JsonValue;
using PresenceSender = platform::Sender<PresenceMessage>;

class PresenceCell {
 public:
  // Fills the cell with what `make` returns, the first time only; later
  // calls, from any thread, do nothing.
  template <class Make>
  void init_once(Make&& make) {
    std::call_once(once_, [&] {
      sender_.emplace(std::forward<Make>(make)());
      set_.store(true, std::memory_order_release);
    });
  }

  bool is_set() const { return set_.load(std::memory_order_acquire); }

  // Never blocks. False when the cell is unset or the receiver is gone;
  // senders ignore that.
  bool send(PresenceMessage message) const {
    return is_set() && sender_->send(std::move(message));
  }

 private:
  std::once_flag once_;
  std::optional<PresenceSender> sender_;
  std::atomic<bool> set_ = false;
};

}  // namespace discord
