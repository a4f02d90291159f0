#pragma once
// The unpacking's reports written into the shared status record under the
// state word of the operation it serves.

#include "pack/unpack_progress.hpp"
#include "server/state/activity_setters.hpp"

namespace server {

class UnpackActivity final : public pack::UnpackReporter {
 public:
  UnpackActivity(SharedActivity& activity, ActivityState stage)
      : activity_(activity), stage_(stage) {}

  void report(std::string_view message, std::uint8_t percent) override {
    set_activity(activity_, stage_, std::string(message), percent);
  }

 private:
  SharedActivity& activity_;
  ActivityState stage_;
};

}  // namespace server
