#pragma once
// The sink through which the game-file preparation reports its phases and
// download figures. The preparation never touches the status record itself;
// its caller binds a reporter to the status record under the state word of
// the operation it serves. Every operation may be called from several worker
// threads at once.

#include <cstdint>
#include <optional>
#include <string_view>

#include "cloud/download_progress.hpp"

namespace bootstrap {

using cloud::DownloadProgress;

class ProgressReporter {
 public:
  virtual ~ProgressReporter() = default;

  // A phase without figures, at 0 %.
  virtual void status(std::string_view message) = 0;
  // A phase with optional figures; with figures the percent is taken from them.
  // Figures passed here always have a total above zero.
  virtual void report(std::string_view message, const std::optional<DownloadProgress>& figures) = 0;
  // A phase with the percent the caller computed and its figures.
  virtual void download(std::string_view message, std::uint8_t percent,
                        const DownloadProgress& figures) = 0;
};

}  // namespace bootstrap
