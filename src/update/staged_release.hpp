#pragma once
// A downloaded and verified launcher release waiting in its staging folder,
// and the channel that carries it from the update thread to the window.

#include <filesystem>
#include <utility>

#include "platform/channel.hpp"

namespace update {

// Owns its staging folder: dropping the value deletes the folder, unless the
// keep flag is set (the helper that applies the release still needs it).
class StagedRelease {
 public:
  StagedRelease(std::filesystem::path folder, bool keep) : folder_(std::move(folder)), keep_(keep) {}
  StagedRelease(StagedRelease&& other) noexcept
      : folder_(std::exchange(other.folder_, {})), keep_(other.keep_) {}
  StagedRelease& operator=(StagedRelease&&) = delete;
  StagedRelease(const StagedRelease&) = delete;
  StagedRelease& operator=(const StagedRelease&) = delete;
  ~StagedRelease();

  const std::filesystem::path& folder() const { return folder_; }
  bool keep() const { return keep_; }
  void set_keep(bool keep) { keep_ = keep; }

 private:
  std::filesystem::path folder_;  // empty once moved from
  bool keep_;
};

using UpdateSender = platform::Sender<StagedRelease>;
using UpdateReceiver = platform::Receiver<StagedRelease>;

inline std::pair<UpdateSender, UpdateReceiver> make_update_channel() {
  return platform::make_channel<StagedRelease>();
}

}  // namespace update
