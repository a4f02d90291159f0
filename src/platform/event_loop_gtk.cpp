/*
 * Carries events from any thread to one handler on the thread that runs GTK's main loop. Posting
 * puts the event in a queue under a mutex and adds an idle source to the loop unless one is
 * already there; each turn of that source takes one event and calls the handler. An exit code
 * marks the queue as ended, drops the events left and quits the loop, after which run returns the
 * code.
 */
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>

#include <fmt/format.h>

#include "platform/event_loop.hpp"

namespace platform {

namespace event_loop_detail {

// Events wait here until the loop's main thread takes them, one per turn.
struct Queue {
  std::mutex mutex;
  std::deque<UiEvent> events;
  // True while an idle source serves the queue. It keeps a second source from being added, and it
  // changes only under the mutex.
  bool turn_scheduled = false;
  bool ended = false;
  // Touched by the main thread only.
  UiEventHandler handler;
  int exit_code = 0;
};

}  // namespace event_loop_detail

namespace {

using event_loop_detail::Queue;

gboolean handle_one_event(gpointer data) {
  Queue& queue = **static_cast<std::shared_ptr<Queue>*>(data);
  UiEvent event;
  {
    std::lock_guard lock(queue.mutex);
    // The queue is tested and the flag cleared under one lock, so a post that comes next sees
    // false and adds a new source. Apart, an event could be left with no turn to take it.
    if (queue.events.empty() || queue.ended || !queue.handler) {
      queue.turn_scheduled = false;
      return G_SOURCE_REMOVE;
    }
    event = std::move(queue.events.front());
    queue.events.pop_front();
  }
  // The handler runs without the lock, so it can post events itself; the mutex is not recursive.
  if (auto code = queue.handler(event)) {
    {
      std::lock_guard lock(queue.mutex);
      queue.ended = true;
      queue.events.clear();
      queue.turn_scheduled = false;
    }
    queue.exit_code = *code;
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

// Called with the queue's lock held.
void schedule_turns(const std::shared_ptr<Queue>& queue) {
  if (queue->turn_scheduled) return;
  queue->turn_scheduled = true;
  // The source owns its own shared_ptr, deleted when GLib drops the source, so the queue outlives
  // every proxy and loop that used it.
  g_idle_add_full(G_PRIORITY_DEFAULT, handle_one_event, new std::shared_ptr<Queue>(queue),
                  [](gpointer data) { delete static_cast<std::shared_ptr<Queue>*>(data); });
}

}  // namespace

bool EventProxy::post(UiEvent event) const {
  std::lock_guard lock(queue_->mutex);
  if (queue_->ended) return false;
  queue_->events.push_back(std::move(event));
  schedule_turns(queue_);
  return true;
}

Result<EventLoop> EventLoop::create() {
  // GTK scales windows per monitor by itself; there is no awareness to declare.
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return fail("cannot open display");
    return fail(fmt::format("cannot open display: {}", display));
  }
  return EventLoop(std::make_shared<Queue>());
}

ScreenFigures EventLoop::primary_screen() const {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display != nullptr ? gdk_display_get_monitor_at_point(display, 0, 0)
                                           : nullptr;
  if (monitor == nullptr) return {};
  const int factor = std::max(1, gdk_monitor_get_scale_factor(monitor));
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  // A work area without size falls back to the monitor's full rectangle. At factor 2, a logical
  // 1920 by 1080 area is returned as 3840 by 2160.
  if (area.width < 1 || area.height < 1) gdk_monitor_get_geometry(monitor, &area);
  // GDK measures in logical pixels; the placement rules work in physical ones.
  return {area.x * factor, area.y * factor, area.width * factor, area.height * factor,
          static_cast<double>(factor)};
}

int EventLoop::run(UiEventHandler handler) {
  {
    std::lock_guard lock(queue_->mutex);
    queue_->handler = std::move(handler);
    // A turn that ran before the handler was set removed its source but left the events queued, so
    // they need a new one.
    if (!queue_->events.empty()) schedule_turns(queue_);
  }
  gtk_main();
  return queue_->exit_code;
}

}  // namespace platform
