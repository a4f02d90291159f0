#pragma once
// The status record of the one long operation the launcher runs at a time,
// its download figures, and the JSON form the status reply sends to the page.
// The record is plain data; the application state holds it under its own lock.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/download_progress.hpp"
#include "platform/system.hpp"
#include "storage/json.hpp"

namespace server {

// "starting", "installing" and "running" are busy; "idle", "done" and
// "error" are resting states.
enum class ActivityState { idle, starting, installing, running, done, error };

// The state's word in the status reply.
std::string_view activity_state_text(ActivityState state);

using cloud::download_percent;
using cloud::DownloadProgress;

struct Activity {
  ActivityState state = ActivityState::idle;
  std::string message = {};
  std::uint8_t progress = 0;  // percent, 0 to 100
  std::optional<DownloadProgress> download = std::nullopt;
  // When the current rate was given; kept only with a rate, never sent.
  std::optional<platform::MonotonicInstant> rate_time = std::nullopt;
};

// A rate older than this is no longer shown; exactly this old is still fresh.
inline constexpr std::chrono::seconds kRateFreshFor{3};

storage::JsonValue download_progress_to_value(const DownloadProgress& download);
storage::JsonValue activity_to_value(const Activity& activity);

// A copy taken under the activity lock, so the lock is released before the
// reply is built.
Activity clone_activity(const Activity& activity);

// Leaves the rate out of a copy whose rate was given more than kRateFreshFor
// ago, so a reporter that went quiet shows no speed; the figures stay.
void hide_stale_rate(Activity& copy, const platform::Clock& clock);

}  // namespace server
