#pragma once
// What the benchmarks share: generated file contents shaped like real game
// files, a generated build archive shaped like a real modded map (a few
// hundred mod jars, a world of region files, thousands of small configs, one
// large resource pack and a shader pack), a shell for the baseline's standard
// tools, a stopwatch and the process's memory.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

inline constexpr std::uint64_t kKiB = 1024;
inline constexpr std::uint64_t kMiB = 1024 * kKiB;

enum class Content { random, sectors, text };

// A size in [low, high], skewed towards low as real files are, the same on
// every run.
std::uint64_t spread(std::size_t index, std::uint64_t low, std::uint64_t high);

// Jars and packs are compressed already (random); region files are sectors
// of compressed chunks with zero padding; configs and scripts are text.
std::string make_content(std::uint64_t size, Content content, std::uint64_t seed);

struct PlannedFile {
  std::string name;
  std::uint64_t size;
  Content content;
  bool deflate;
};

// S = 1 is about 15,000 entries and 1 GB.
std::vector<PlannedFile> modded_map(double scale);

// Writes the archive with `description` as harbor.json, packing each file
// from a copy beside it in `sources`; returns the unpacked size.
std::uint64_t write_archive(const std::filesystem::path& archive,
                            const std::filesystem::path& sources,
                            const std::vector<PlannedFile>& files, const std::string& description);

// Runs a script with /bin/sh; throws when it fails.
void run_shell(const std::string& script);
std::string quoted(const std::filesystem::path& path);

// The best standard tools' unpacking with our promises: eight unzip
// processes at once, each over its own part of the entries (split into
// `lists` beforehand, outside the timed work) after the folders they need,
// then a flush of the file system. `prepare_unzip_lists` writes the parts; `parallel_unzip` is the
// script that uses them.
inline constexpr int kUnzipProcesses = 8;
void prepare_unzip_lists(const std::filesystem::path& archive, const std::filesystem::path& lists);
std::string parallel_unzip(const std::filesystem::path& archive, const std::filesystem::path& lists,
                           const std::filesystem::path& target);

// Resident memory of this process, in MB: now, and its peak since the last
// reset (Linux's /proc/self/clear_refs).
double resident_megabytes();
double peak_resident_megabytes();
void reset_peak_resident();

// The value of "--scale S" among the arguments, else 1.
double scale_argument(int argc, char** argv);

template <class F>
double seconds_of(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The time of a piece of work and how far it raised the resident memory.
struct Measured {
  double seconds;
  double peak_rise_megabytes;
};

template <class F>
Measured measured(F&& work) {
  reset_peak_resident();
  const double before = resident_megabytes();
  const double seconds = seconds_of(std::forward<F>(work));
  return {seconds, peak_resident_megabytes() - before};
}

}  // namespace bench
