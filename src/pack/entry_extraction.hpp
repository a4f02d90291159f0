#pragma once
// Unpacking the checked entries of a build archive into a game folder: the
// folders first, in entry order, then the files on worker threads, each
// written to a new file. The first failure in entry order is the result;
// files of later entries may have been written meanwhile, which the
// caller's temporary folder takes away.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

#include "pack/entry_plan.hpp"
#include "platform/app_error.hpp"
#include "platform/zip_archive.hpp"

namespace pack {

// Counts unpacked entries, which arrive from any worker in any order, and
// reports the percent after the 1st, 26th, 51st … of them.
class UnpackCounter {
 public:
  UnpackCounter(std::uint64_t entry_count, std::function<void(std::uint8_t percent)> report)
      : entry_count_(entry_count), report_(std::move(report)) {}
  void entry_done();

 private:
  std::mutex mutex_;
  std::uint64_t done_ = 0;
  std::uint64_t entry_count_;
  std::function<void(std::uint8_t)> report_;
};

// Unpacks `plan` under `game`, which exists and is empty. `workers` threads
// at most write files; 1 writes them on the calling thread.
Status extract_entries(const platform::ZipArchive& archive, const std::vector<PlannedEntry>& plan,
                       const std::filesystem::path& game, UnpackCounter& counter,
                       unsigned workers);

}  // namespace pack
