/*
 * Forwards progress from preparation and unpacking to the shared activity record, adding the phase
 * fixed at construction, so the code doing the work never names a state. Both reporters hold the
 * record by reference, so it must outlive them.
 */
#include "server/jobs/activity_reporter.hpp"

#include <string>

#include "server/jobs/progress_reports.hpp"

namespace server {

void ActivityReporter::status(std::string_view message) {
  // A bare message carries no progress, so the percent goes back to 0.
  server::set_activity(activity_, phase_, std::string(message), 0);
}

void ActivityReporter::report(std::string_view message,
                              const std::optional<DownloadProgress>& figures) {
  forward_progress(activity_, phase_, std::string(message), figures);
}

void ActivityReporter::download(std::string_view message, std::uint8_t percent,
                                const DownloadProgress& figures) {
  server::set_activity_download(activity_, phase_, std::string(message), percent, figures);
}

void ActivityUnpackReporter::report(std::string_view message, std::uint8_t percent) {
  server::set_activity(activity_, phase_, std::string(message), percent);
}

}  // namespace server
