// Imports a generated build archive shaped like a real modded map and
// compares it with the same work done by standard tools: sha256sum of the
// archive followed by unzip -q into a fresh folder.
//
//   unpack_bench [--scale S]   (S = 1 is about 15,000 entries and 1 GB)

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "modded_map.hpp"
#include "pack/build_unpack.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace bench;

class SilentReporter final : public pack::UnpackReporter {
 public:
  void report(std::string_view, std::uint8_t) override {}
};

}  // namespace

int main(int argc, char** argv) {
  const double scale = scale_argument(argc, argv);
  test_support::TempDir dir;
  const auto files = modded_map(scale);
  std::printf("generating the archive ...\n");
  const std::uint64_t bytes = write_archive(dir / "map.zip", dir / "sources", files,
                                       R"({"name":"Benchmark map","version":"1.20.1"})");
  fs::remove_all(dir / "sources");
  std::printf("archive: %zu entries, %.1f MB unpacked, %.1f MB packed\n", files.size() + 1,
              static_cast<double>(bytes) / 1e6,
              static_cast<double>(fs::file_size(dir / "map.zip")) / 1e6);

  // Nothing written earlier may be left for either side to flush.
  run_shell("sync");
  const double baseline = seconds_of([&] {
    run_shell(fmt::format("sha256sum {} > /dev/null && unzip -q {} -d {}", quoted(dir / "map.zip"),
                          quoted(dir / "map.zip"), quoted(dir / "unzip")));
  });
  run_shell("sync");

  SilentReporter reporter;
  const double ours = seconds_of([&] {
    auto imported = pack::import_build_archive(dir / "root", dir / "map.zip", {reporter, false});
    if (!imported) throw std::runtime_error(imported.error().whole());
  });

  std::printf("%-42s %8.2f s  %8.1f MB/s\n", "import_build_archive (flushed to disk)", ours,
              static_cast<double>(bytes) / 1e6 / ours);
  std::printf("%-42s %8.2f s  %8.1f MB/s\n", "baseline: sha256sum && unzip -q", baseline,
              static_cast<double>(bytes) / 1e6 / baseline);
  std::printf("ratio ours / baseline: %.2f (target <= 0.7)\n", ours / baseline);
  return 0;
}
