#pragma once
// How downloads report into the shared status record: the archive reporters
// (a build's transfer fills 0–75 of the bar so that unpacking can go on to
// 100; a map's fills the whole bar) and the game-file preparation's reports.

#include <optional>
#include <string>
#include <string_view>

#include "server/state/activity.hpp"
#include "server/state/activity_setters.hpp"

namespace server {

// Without figures: the message at progress 0. With figures: their percent
// (0–100; 0 when the total is 0) and the figures.
void forward_progress(server::SharedActivity& activity, ActivityState stage, std::string message,
                      const std::optional<server::DownloadProgress>& figures);

// The build's download (catalog_texts.hpp) at three quarters of the transfer's percent.
void report_build_download(server::SharedActivity& activity, ActivityState stage,
                           const server::DownloadProgress& progress);

// The map's download (catalog_texts.hpp) at the transfer's percent.
void report_map_download(server::SharedActivity& activity, ActivityState stage,
                         const server::DownloadProgress& progress);

}  // namespace server
