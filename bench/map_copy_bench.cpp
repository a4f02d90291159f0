// Makes the library copy of a generated world shaped like a long-played one
// and compares it in the same run with `cp -a` of the same tree followed by
// a flush of the file system (the same promise the library copy keeps
// before its rename), and with `cp -a` alone. Best of five rounds each.
//
//   map_copy_bench [--scale S]   (S = 1 is about 5,000 files and 2 GB)

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "modded_map.hpp"
#include "support/temp_dir.hpp"
#include "user_maps/map_library.hpp"
#include "user_maps/map_listing.hpp"
#include "user_maps/world_copy.hpp"

namespace {

namespace fs = std::filesystem;
using bench::Content;
using bench::kKiB;
using bench::kMiB;

constexpr int kRounds = 5;

struct WorldFile {
  std::string name;
  std::uint64_t size;
  Content content;
};

std::vector<WorldFile> long_played_world(double scale) {
  auto scaled = [&](std::size_t n) {
    return std::max<std::size_t>(1, static_cast<std::size_t>(static_cast<double>(n) * scale));
  };
  std::vector<WorldFile> files;
  const char* dimensions[] = {"", "DIM-1/", "DIM1/"};
  for (std::size_t i = 0; i < scaled(400); ++i) {
    files.push_back({fmt::format("{}region/r.{}.{}.mca", dimensions[i % 3], i % 20, i / 20),
                     bench::spread(i, 1 * kMiB, 12 * kMiB), Content::sectors});
  }
  for (std::size_t i = 0; i < scaled(300); ++i) {
    files.push_back({fmt::format("{}entities/r.{}.{}.mca", dimensions[i % 3], i % 20, i / 20),
                     bench::spread(i + 1000, 8 * kKiB, 1 * kMiB), Content::sectors});
  }
  for (std::size_t i = 0; i < scaled(300); ++i) {
    files.push_back({fmt::format("{}poi/r.{}.{}.mca", dimensions[i % 3], i % 20, i / 20),
                     bench::spread(i + 2000, 4 * kKiB, 64 * kKiB), Content::sectors});
  }
  for (std::size_t i = 0; i < scaled(200); ++i) {
    files.push_back({fmt::format("playerdata/{:08x}-player.dat", i),
                     bench::spread(i + 3000, 2 * kKiB, 16 * kKiB), Content::random});
  }
  for (std::size_t i = 0; i < scaled(3'800); ++i) {
    files.push_back({fmt::format("data/{}/structure-{}.dat", i % 50, i),
                     bench::spread(i + 4000, 200, 20 * kKiB), Content::text});
  }
  files.push_back({"level.dat", 4 * kKiB, Content::random});
  files.push_back({"session.lock", 8, Content::random});
  return files;
}

std::uint64_t write_world(const fs::path& world, const std::vector<WorldFile>& files) {
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    test_support::write_file(world / files[i].name,
                             bench::make_content(files[i].size, files[i].content, i));
    bytes += files[i].size;
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const double scale = bench::scale_argument(argc, argv);
  test_support::TempDir dir;
  const auto files = long_played_world(scale);
  std::printf("generating the world ...\n");
  const fs::path world = dir / "saves" / "Long World";
  const std::uint64_t bytes = write_world(world, files);
  std::printf("world: %zu files, %.1f MB\n", files.size(), static_cast<double>(bytes) / 1e6);
  auto entry = user_maps::map_entry_from_folder(world);
  if (!entry || !*entry) throw std::runtime_error("the generated world is not a world");

  // Each way of copying runs in turn, kRounds rounds, and keeps its best
  // time: the machine's other work and its page cache weigh on every way
  // alike. Nothing written earlier is left to flush when a copy starts, and
  // every copy goes to a fresh place that is removed afterwards.
  const fs::path target = dir / "target";
  const auto timed = [&](const auto& copy) {
    bench::run_shell("sync");
    const double seconds = bench::seconds_of(copy);
    fs::remove_all(target);
    return seconds;
  };
  const auto shell = [&](const std::string& script) {
    return [script] { bench::run_shell(script); };
  };
  const std::string cp_line =
      fmt::format("cp -a {} {}", bench::quoted(world), bench::quoted(target));
  double cp = 1e9, cp_flushed = 1e9, tree_only = 1e9, ours = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    cp = std::min(cp, timed(shell(cp_line)));
    cp_flushed =
        std::min(cp_flushed, timed(shell(cp_line + " && sync -f " + bench::quoted(target))));
    tree_only = std::min(tree_only, timed([&] {
                           auto copied = user_maps::copy_world_dir(world, target, true);
                           if (!copied) throw std::runtime_error(copied.error().whole());
                         }));
    ours = std::min(ours, timed([&] {
                      auto copied = user_maps::prepare_map_copy(target, **entry);
                      if (!copied) throw std::runtime_error(copied.error().whole());
                    }));
  }

  const auto line = [&](const char* what, double seconds) {
    std::printf("%-44s %8.2f s  %8.1f MB/s\n", what, seconds,
                static_cast<double>(bytes) / 1e6 / seconds);
  };
  // The flushed copy keeps the library copy's promise; the rest show the parts.
  std::printf("ratio ours / (cp -a && sync -f): %.2f (target <= 1.0)\n", ours / cp_flushed);
  line("prepare_map_copy (flushed to disk)", ours);
  line("baseline: cp -a && sync -f", cp_flushed);
  line("copy_world_dir alone (not flushed)", tree_only);
  line("cp -a (not flushed)", cp);
  std::printf("ratio copy_world_dir / cp -a: %.2f\n", tree_only / cp);
  return 0;
}
