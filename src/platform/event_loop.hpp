#pragma once
// The window event loop of the main thread and the proxy through which any
// thread hands it events. Events are handled one per turn, in posting order.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/app_error.hpp"
#include "platform/screen.hpp"

namespace platform {

// The user asked the system to close the window (its close button, Alt+F4).
struct CloseRequested {
  bool operator==(const CloseRequested&) const = default;
};
// A command the page sent to the host, already checked and stripped of its token.
struct PageCommand {
  std::string text;
  bool operator==(const PageCommand&) const = default;
};
using UiEvent = std::variant<CloseRequested, PageCommand>;

// Answers an event: an exit code ends the loop, nothing waits for the next one.
using UiEventHandler = std::function<std::optional<int>(const UiEvent&)>;

namespace event_loop_detail {
struct Queue;
}

// Hands events to the loop; safe to copy and to use from any thread.
class EventProxy {
 public:
  // False once the loop has ended; the event is then dropped.
  bool post(UiEvent event) const;

 private:
  friend class EventLoop;
  explicit EventProxy(std::shared_ptr<event_loop_detail::Queue> queue) : queue_(std::move(queue)) {}
  std::shared_ptr<event_loop_detail::Queue> queue_;
};

class EventLoop {
 public:
  // Starts the window toolkit on the calling thread, which becomes the one
  // thread of every window. Fails when no display can be opened.
  static Result<EventLoop> create();

  EventProxy proxy() const { return EventProxy(queue_); }
  // The primary monitor, the one holding the point 0,0.
  ScreenFigures primary_screen() const;
  // Runs until `handler` answers an exit code, and returns that code. Events
  // posted before the call wait for it.
  int run(UiEventHandler handler);

 private:
  explicit EventLoop(std::shared_ptr<event_loop_detail::Queue> queue) : queue_(std::move(queue)) {}
  std::shared_ptr<event_loop_detail::Queue> queue_;
};

}  // namespace platform
