#pragma once
// An unbounded channel between threads: any number of senders, one receiver.
// Sending never blocks; it fails once the receiver is gone. Receiving waits
// for a message and ends when every sender is gone and nothing is left.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {

namespace channel_detail {

template <class T>
struct Shared {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<T> queue;
  int senders = 0;
  bool receiver_alive = true;
};

}  // namespace channel_detail

template <class T>
class Sender {
 public:
  explicit Sender(std::shared_ptr<channel_detail::Shared<T>> shared) : shared_(std::move(shared)) {
    std::lock_guard lock(shared_->mutex);
    ++shared_->senders;
  }
  Sender(const Sender& other) : Sender(other.shared_) {}
  Sender(Sender&& other) noexcept = default;
  Sender& operator=(const Sender&) = delete;
  Sender& operator=(Sender&&) = delete;
  ~Sender() {
    if (!shared_) return;
    std::lock_guard lock(shared_->mutex);
    if (--shared_->senders == 0) shared_->ready.notify_all();
  }

  // False when the receiver is gone; the message is then dropped.
  bool send(T message) const {
    {
      std::lock_guard lock(shared_->mutex);
      if (!shared_->receiver_alive) return false;
      shared_->queue.push_back(std::move(message));
    }
    shared_->ready.notify_one();
    return true;
  }

 private:
  std::shared_ptr<channel_detail::Shared<T>> shared_;
};

// Why a bounded wait for a message ended without one.
enum class ReceiveEnd { deadline_passed, senders_gone };

template <class T>
class Receiver {
 public:
  explicit Receiver(std::shared_ptr<channel_detail::Shared<T>> shared) : shared_(std::move(shared)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  Receiver& operator=(Receiver&&) = delete;
  ~Receiver() {
    if (!shared_) return;
    std::lock_guard lock(shared_->mutex);
    shared_->receiver_alive = false;
    shared_->queue.clear();
  }

  // The next message; none once every sender is gone and the queue is empty.
  std::optional<T> receive() {
    std::unique_lock lock(shared_->mutex);
    shared_->ready.wait(lock, [&] { return !shared_->queue.empty() || shared_->senders == 0; });
    return take(lock);
  }

  // The next message, waiting at most until `deadline`; messages still queued
  // are delivered before the end of the senders is reported.
  std::expected<T, ReceiveEnd> receive_until(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(shared_->mutex);
    const bool ready = shared_->ready.wait_until(
        lock, deadline, [&] { return !shared_->queue.empty() || shared_->senders == 0; });
    if (auto message = take(lock)) return std::move(*message);
    return std::unexpected(ready ? ReceiveEnd::senders_gone : ReceiveEnd::deadline_passed);
  }

  // The next message if one is waiting, without blocking.
  std::optional<T> try_receive() {
    std::unique_lock lock(shared_->mutex);
    return take(lock);
  }

 private:
  std::optional<T> take(std::unique_lock<std::mutex>&) {
    if (shared_->queue.empty()) return std::nullopt;
    std::optional<T> message(std::move(shared_->queue.front()));
    shared_->queue.pop_front();
    return message;
  }

  std::shared_ptr<channel_detail::Shared<T>> shared_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  auto shared = std::make_shared<channel_detail::Shared<T>>();
  return {Sender<T>(shared), Receiver<T>(std::move(shared))};
}

}  // namespace platform
