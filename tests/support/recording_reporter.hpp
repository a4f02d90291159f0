#pragma once
// A progress reporter that keeps every report, for tests of the game-file
// preparation. Safe to call from several worker threads at once.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bootstrap/progress_reporter.hpp"

namespace test_support {

struct ProgressEvent {
  enum class Kind { status, report, download };
  Kind kind;
  std::string message;
  std::optional<std::uint8_t> percent;  // given by the caller (download only)
  std::optional<cloud::DownloadProgress> figures;
};

class RecordingReporter final : public bootstrap::ProgressReporter {
 public:
  void status(std::string_view message) override {
    add({ProgressEvent::Kind::status, std::string(message), std::nullopt, std::nullopt});
  }
  void report(std::string_view message,
              const std::optional<cloud::DownloadProgress>& figures) override {
    add({ProgressEvent::Kind::report, std::string(message), std::nullopt, figures});
  }
  void download(std::string_view message, std::uint8_t percent,
                const cloud::DownloadProgress& figures) override {
    add({ProgressEvent::Kind::download, std::string(message), percent, figures});
  }

  std::vector<ProgressEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  void add(ProgressEvent event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }

  mutable std::mutex mutex_;
  std::vector<ProgressEvent> events_;
};

}  // namespace test_support
