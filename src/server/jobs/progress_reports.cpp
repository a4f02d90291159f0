/*
 * Converts byte counts into the percent and text of the shared status record. The reporters work
 * out a percent with download_percent and store it together with the raw figures; only
 * forward_progress can also report a step that has no figures.
 */
#include "server/jobs/progress_reports.hpp"

#include "server/jobs/catalog_texts.hpp"

namespace server {

void forward_progress(server::SharedActivity& activity, ActivityState stage, std::string message,
                      const std::optional<server::DownloadProgress>& figures) {
  if (!figures) {
    server::set_activity(activity, stage, std::move(message), 0);
    return;
  }
  server::set_activity_download(activity, stage, std::move(message),
                                server::download_percent(figures->received, figures->total),
                                *figures);
}

void report_build_download(server::SharedActivity& activity, ActivityState stage,
                           const server::DownloadProgress& progress) {
  const unsigned percent = server::download_percent(progress.received, progress.total);
  // Multiplying before dividing loses less to rounding: 50 gives 150 / 4 = 37, where dividing
  // first would give 36. A finished transfer gives 300 / 4 = 75, which fits the narrower type.
  server::set_activity_download(activity, stage, catalog_texts::kDownloadingBuild,
                                static_cast<std::uint8_t>(percent * 3 / 4), progress);
}

void report_map_download(server::SharedActivity& activity, ActivityState stage,
                         const server::DownloadProgress& progress) {
  server::set_activity_download(activity, stage, catalog_texts::kDownloadingMap,
                                server::download_percent(progress.received, progress.total),
                                progress);
}

}  // namespace server
