#pragma once
// What the benchmarks share: generated file contents shaped like real game
// files, the same on every run, and running and timing the baseline tools.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace bench {

inline constexpr std::uint64_t kKiB = 1024;
inline constexpr std::uint64_t kMiB = 1024 * kKiB;

// A size in [low, high], skewed towards low as real files are, the same on
// every run.
std::uint64_t spread(std::size_t index, std::uint64_t low, std::uint64_t high);

enum class Content { random, sectors, text };

// Jars and packs are compressed already (random); region files are sectors
// of compressed chunks with zero padding; configs and scripts are text.
std::string make_content(std::uint64_t size, Content content, std::uint64_t seed);

// Runs a shell command line; a failure to start it or an exit other than 0
// throws.
void run_shell(const std::string& script);

// The path in single quotes, for a shell command line.
std::string quoted(const std::filesystem::path& path);

// The number after "--scale" on the command line, else 1.
double scale_argument(int argc, char** argv);

template <class F>
double seconds_of(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
