// Imports a generated build archive shaped like a real modded map and
// compares it with the same work done by standard tools: sha256sum of the
// archive followed by unzip -q into a fresh folder, and the best of them with
// our promises (openssl's digest, eight unzip processes over disjoint entry
// lists, a flush of the file system). Then the memory: the peak of the
// import beside the size of the archive's directory, for the map and for an
// archive of long names, and the refusal of an archive of millions of
// entries.
//
//   unpack_bench [--scale S]   (S = 1 is about 15,000 entries and 1 GB)

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "modded_map.hpp"
#include "pack/build_unpack.hpp"
#include "pack/entry_plan.hpp"
#include "pack/unpack_texts.hpp"
#include "platform/time_zone.hpp"
#include "platform/zip_end_records.hpp"
#include "support/raw_zip_writer.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace bench;

class SilentReporter final : public pack::UnpackReporter {
 public:
  void report(std::string_view, std::uint8_t) override {}
};

Result<pack::Installed> import(const fs::path& root, const fs::path& archive) {
  SilentReporter reporter;
  return pack::import_build_archive(root, archive, {reporter, false});
}

double directory_megabytes(const fs::path& archive) {
  auto file = platform::OpenFile::open_for_reading(archive);
  if (!file) throw std::runtime_error("cannot open " + archive.string());
  auto claim = platform::read_zip_end_records(*file, pack::kMaxArchiveEntries);
  if (!claim || !*claim) throw std::runtime_error("no end records in " + archive.string());
  return static_cast<double>((*claim)->bytes) / 1e6;
}

void memory_line(const char* what, const fs::path& archive, const Measured& import) {
  const double directory = directory_megabytes(archive);
  std::printf("%-30s directory %7.1f MB, peak %7.1f MB above the start (%.1fx), %.2f s\n", what,
              directory, import.peak_rise_megabytes, import.peak_rise_megabytes / directory,
              import.seconds);
}

// Entries whose names are each about 800 bytes long, in a few deep folders.
std::vector<test_support::RawZipEntry> long_names(std::size_t count) {
  std::vector<test_support::RawZipEntry> entries = {
      {.name = "harbor.json", .data = R"({"name":"Long names","version":"1.20.1"})"}};
  const std::string part(200, 'n');
  for (std::size_t i = 0; i < count; ++i) {
    entries.push_back({.name = fmt::format("config/{}{}/{}/{}/{}-{}", part, i % 10, part, part, part, i),
                       .data = "x"});
  }
  return entries;
}

std::vector<test_support::RawZipEntry> many_entries(std::size_t count) {
  std::vector<test_support::RawZipEntry> entries(count);
  for (std::size_t i = 0; i < count; ++i) entries[i].name = fmt::format("config/{}", i);
  return entries;
}

}  // namespace

int main(int argc, char** argv) {
  platform::pin_local_time_zone();
  const double scale = scale_argument(argc, argv);
  test_support::TempDir dir;
  const auto files = modded_map(scale);
  std::printf("generating the archive ...\n");
  const fs::path archive = dir / "map.zip";
  const std::uint64_t bytes = write_archive(archive, dir / "sources", files,
                                       R"({"name":"Benchmark map","version":"1.20.1"})");
  fs::remove_all(dir / "sources");
  std::printf("archive: %zu entries, %.1f MB unpacked, %.1f MB packed\n", files.size() + 1,
              static_cast<double>(bytes) / 1e6, static_cast<double>(fs::file_size(archive)) / 1e6);
  prepare_unzip_lists(archive, dir / "lists");

  // Nothing written earlier may be left for either side to flush.
  run_shell("sync");
  const double baseline = seconds_of([&] {
    run_shell(fmt::format("sha256sum {} > /dev/null && unzip -q {} -d {}", quoted(archive),
                          quoted(archive), quoted(dir / "unzip")));
  });
  fs::remove_all(dir / "unzip");
  run_shell("sync");
  const double best_tools = seconds_of([&] {
    run_shell(fmt::format("openssl dgst -sha256 {} > /dev/null && {}", quoted(archive),
                          parallel_unzip(archive, dir / "lists", dir / "unzip")));
  });
  fs::remove_all(dir / "unzip");
  run_shell("sync");

  const Measured ours = measured([&] {
    auto imported = import(dir / "root", archive);
    if (!imported) throw std::runtime_error(imported.error().whole());
  });

  std::printf("%-50s %8.2f s  %8.1f MB/s\n", "import_build_archive (flushed to disk)", ours.seconds,
              static_cast<double>(bytes) / 1e6 / ours.seconds);
  std::printf("%-50s %8.2f s  %8.1f MB/s\n", "baseline: sha256sum && unzip -q", baseline,
              static_cast<double>(bytes) / 1e6 / baseline);
  std::printf("%-50s %8.2f s  %8.1f MB/s\n", "best tools: openssl dgst, 8 x unzip, sync -f",
              best_tools, static_cast<double>(bytes) / 1e6 / best_tools);
  std::printf("ratio ours / best tools: %.2f (target <= 0.6)\n", ours.seconds / best_tools);
  std::printf("ratio ours / (sha256sum && unzip -q): %.2f\n", ours.seconds / baseline);

  std::printf("memory of an import:\n");
  memory_line("  the modded map", archive, ours);
  fs::remove_all(dir / "root");
  fs::remove(archive);

  const auto names = long_names(std::max<std::size_t>(1, static_cast<std::size_t>(49'999 * scale)));
  test_support::write_raw_zip(dir / "long.zip", names);
  const Measured long_import = measured([&] {
    auto imported = import(dir / "root", dir / "long.zip");
    if (!imported) throw std::runtime_error(imported.error().whole());
  });
  memory_line(fmt::format("  {} long names", names.size()).c_str(), dir / "long.zip", long_import);
  fs::remove_all(dir / "root");

  // Above the limit at every scale.
  const std::size_t count =
      std::max<std::size_t>(pack::kMaxArchiveEntries + 1, static_cast<std::size_t>(3'000'001 * scale));
  test_support::write_raw_zip(dir / "many.zip", many_entries(count));
  const Measured refusal = measured([&] {
    auto imported = import(dir / "root", dir / "many.zip");
    if (imported || imported.error().whole() != pack::kTooManyEntriesText) {
      throw std::runtime_error("an archive of too many entries was not refused as such");
    }
  });
  std::printf("%-30s refused in %.3f s, peak %.1f MB above the start (directory %.1f MB)\n",
              fmt::format("  {} entries", count).c_str(), refusal.seconds,
              refusal.peak_rise_megabytes, directory_megabytes(dir / "many.zip"));
  return 0;
}
