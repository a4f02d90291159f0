#include "pack/entry_extraction.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <unordered_set>

#include "pack/unpack_progress.hpp"
#include "pack/unpack_texts.hpp"
#include "platform/open_file.hpp"
#include "platform/worker_threads.hpp"

namespace pack {

namespace fs = std::filesystem;

namespace {

// The failure of the earliest entry seen so far, by position in the plan.
class FirstFailure {
 public:
  void offer(std::size_t position, AppError error) {
    const std::lock_guard lock(mutex_);
    if (position < position_) {
      position_ = position;
      error_ = std::move(error);
      limit_.store(position, std::memory_order_relaxed);
    }
  }
  // Entries at or after this position need not run any more.
  std::size_t limit() const { return limit_.load(std::memory_order_relaxed); }
  std::optional<AppError> take() { return std::move(error_); }

 private:
  std::mutex mutex_;
  std::size_t position_ = SIZE_MAX;
  std::atomic<std::size_t> limit_{SIZE_MAX};
  std::optional<AppError> error_;
};

// The folder an entry needs: itself for a folder entry, else its parent
// ("" for a file at the root).
std::string_view needed_folder(const PlannedEntry& entry) {
  if (entry.folder) return entry.relative;
  const std::size_t slash = entry.relative.rfind('/');
  return slash == std::string::npos ? std::string_view() : std::string_view(entry.relative).substr(0, slash);
}

// Makes the folders of every entry in plan order, each once; the files of
// entries before a failing one still get their turn.
void make_folders(const std::vector<PlannedEntry>& plan, const fs::path& game,
                  UnpackCounter& counter, FirstFailure& failure) {
  std::unordered_set<std::string_view> known;
  for (std::size_t position = 0; position < plan.size(); ++position) {
    const std::string_view folder = needed_folder(plan[position]);
    for (std::size_t end = 0; end != std::string_view::npos && !folder.empty();) {
      end = folder.find('/', end + 1);
      const std::string_view prefix = folder.substr(0, end);
      if (known.contains(prefix)) continue;
      std::error_code error;
      fs::create_directory(game / fs::path(prefix), error);
      if (error) {
        failure.offer(position, AppError::system(error));
        return;
      }
      known.insert(prefix);
    }
    if (plan[position].folder) counter.entry_done();
  }
}

// Writes one file entry into a new file.
Status write_file_entry(const platform::ZipArchive& archive, const PlannedEntry& entry,
                        const fs::path& game) {
  auto file = platform::OpenFile::create_new(game / fs::path(entry.relative));
  if (!file) return std::unexpected(AppError::system(file.error()));
  auto copied = archive.read_entry_data(entry.index, [&](std::string_view bytes) -> Status {
    if (auto written = file->write_all(bytes); !written) {
      return std::unexpected(AppError::system(written.error()));
    }
    return {};
  });
  if (!copied) {
    if (copied.error().stage == platform::ZipReadError::Stage::size_mismatch) {
      return fail(kEntrySizeMismatchText);
    }
    return std::unexpected(std::move(copied.error().error));
  }
  return {};
}

// Takes the next file entry until none is left or an earlier one failed.
void write_files(const platform::ZipArchive& archive, const std::vector<PlannedEntry>& plan,
                 const std::vector<std::size_t>& files, std::atomic<std::size_t>& next,
                 const fs::path& game, UnpackCounter& counter, FirstFailure& failure) {
  for (;;) {
    const std::size_t taken = next.fetch_add(1, std::memory_order_relaxed);
    if (taken >= files.size()) return;
    const std::size_t position = files[taken];
    if (position >= failure.limit()) return;
    // A thread body must not let an exception (an allocation failing, say)
    // end the launcher: it fails this entry like any other error.
    Status written = [&]() -> Status {
      try {
        return write_file_entry(archive, plan[position], game);
      } catch (const std::exception& error) {
        return fail(error.what());
      }
    }();
    if (!written) {
      failure.offer(position, std::move(written.error()));
      return;
    }
    counter.entry_done();
  }
}

}  // namespace

void UnpackCounter::entry_done() {
  const std::lock_guard lock(mutex_);
  const std::uint64_t index = done_++;
  if (index % kEntriesPerReport == 0) report_(unpack_percent(index, entry_count_));
}

Status extract_entries(const platform::ZipArchive& archive, const std::vector<PlannedEntry>& plan,
                       const fs::path& game, UnpackCounter& counter, unsigned workers) {
  FirstFailure failure;
  make_folders(plan, game, counter, failure);

  std::vector<std::size_t> files;
  for (std::size_t position = 0; position < std::min(plan.size(), failure.limit()); ++position) {
    if (!plan[position].folder) files.push_back(position);
  }
  std::atomic<std::size_t> next{0};
  {
    // The calling thread is one of the workers; each other worker reads
    // through a reader of its own, which it opens on its own thread, so the
    // directory is read by all of them at once. One that cannot be had or
    // started is simply not there.
    const std::size_t wanted = std::min<std::size_t>(workers, files.size());
    const std::size_t helpers = wanted > 1 ? wanted - 1 : 0;
    platform::WorkerThreads threads(helpers, [&](std::size_t) {
      try {
        if (auto reader = archive.another_reader()) {
          write_files(*reader, plan, files, next, game, counter, failure);
        }
      } catch (const std::exception&) {
      }
    });
    write_files(archive, plan, files, next, game, counter, failure);
    threads.join();
  }
  if (auto error = failure.take()) return std::unexpected(std::move(*error));
  return {};
}

}  // namespace pack
