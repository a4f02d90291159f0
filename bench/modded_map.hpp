#pragma once
// What the benchmarks share: generated file contents shaped like real game
// files, a generated build archive shaped like a real modded map (a few
// hundred mod jars, a world of region files, thousands of small configs, one
// large resource pack and a shader pack), a shell for the baseline's standard
// tools, and a stopwatch.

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

// The value of "--scale S" among the arguments, else 1.
double scale_argument(int argc, char** argv);

template <class F>
double seconds_of(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
