#pragma once
// The reporter every preparation's caller makes: it binds the progress of the
// game-file preparation to the shared status record under the state word of
// the operation it serves ("starting" during a play, "installing" during a
// catalog action).

#include <string_view>

#include "bootstrap/progress_reporter.hpp"
#include "pack/unpack_progress.hpp"
#include "server/state/activity_setters.hpp"

namespace server {

class ActivityReporter final : public bootstrap::ProgressReporter {
 public:
  ActivityReporter(server::SharedActivity& activity, ActivityState phase)
      : activity_(activity), phase_(phase) {}

  void status(std::string_view message) override;
  void report(std::string_view message, const std::optional<DownloadProgress>& figures) override;
  void download(std::string_view message, std::uint8_t percent,
                const DownloadProgress& figures) override;

 private:
  server::SharedActivity& activity_;
  ActivityState phase_;
};

// The same binding for unpacking a build archive: every report is a plain
// status report under the bound phase.
class ActivityUnpackReporter final : public pack::UnpackReporter {
 public:
  ActivityUnpackReporter(server::SharedActivity& activity, ActivityState phase)
      : activity_(activity), phase_(phase) {}

  void report(std::string_view message, std::uint8_t percent) override;

 private:
  server::SharedActivity& activity_;
  ActivityState phase_;
};

}  // namespace server
