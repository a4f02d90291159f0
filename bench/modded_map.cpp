/*
 * Plans a synthetic game archive, packs it with libzip and supplies the shell scripts and memory
 * readings it is measured with. The plan from modded_map goes to write_archive, which fills each
 * entry through make_content; sizes and bytes derive from indexes alone, so the same scale repeats
 * the same input. prepare_unzip_lists needs the finished archive and must run before the script
 * that parallel_unzip returns, which does nothing until a shell runs it.
 */
#include "modded_map.hpp"

#include <zip.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "platform/process.hpp"
#include "support/temp_dir.hpp"

namespace bench {

namespace fs = std::filesystem;

namespace {

// Every step is invertible, so distinct inputs give distinct outputs; zero maps to itself, which
// is why callers add a constant first.
std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  x *= 0x94D049BB133111EBull;
  return x ^ (x >> 32);
}

}  // namespace

// Needs high >= low, since the unsigned difference would wrap. Squaring u, which is below 1, pulls
// sizes down: for 200 to 20480, u = 0.5 gives 200 + 5070 = 5270.
std::uint64_t spread(std::size_t index, std::uint64_t low, std::uint64_t high) {
  const double u = static_cast<double>(mix(index * 0x9E3779B97F4A7C15ull + 7) % 1'000'000) / 1e6;
  return low + static_cast<std::uint64_t>(static_cast<double>(high - low) * u * u);
}

std::string make_content(std::uint64_t size, Content content, std::uint64_t seed) {
  std::string out(size, '\0');
  static constexpr std::string_view words[] = {"enabled=true\n", "# comment line\n", "speed: 1.5\n",
                                               "recipe {\n", "  item = \"minecraft:stone\"\n", "}\n"};
  // Adding 1 keeps seed 0 away from zero, where the state would stick and every word would be the
  // same.
  std::uint64_t state = mix(seed + 1);
  for (std::uint64_t at = 0; at < size;) {
    state = mix(state);
    if (content == Content::text) {
      const auto word = words[state % std::size(words)];
      const auto n = std::min<std::uint64_t>(word.size(), size - at);
      out.replace(at, n, word.substr(0, n));
      at += n;
      continue;
    }
    // Of every five 4096-byte blocks the last two keep the zeros the string began with: offsets
    // 12288 to 20479 are the first such gap.
    const bool padding = content == Content::sectors && (at / 4096) % 5 >= 3;
    const auto n = std::min<std::uint64_t>(8, size - at);
    if (!padding) std::memcpy(out.data() + at, &state, n);
    at += n;
  }
  return out;
}

std::vector<PlannedFile> modded_map(double scale) {
  auto scaled = [&](std::size_t n) {
    // At least one file of each kind survives a tiny scale.
    return std::max<std::size_t>(1, static_cast<std::size_t>(static_cast<double>(n) * scale));
  };
  std::vector<PlannedFile> files;
  for (std::size_t i = 0; i < scaled(200); ++i) {
    files.push_back({fmt::format("mods/mod-{}.jar", i), spread(i, 100 * kKiB, 5 * kMiB),
                     Content::random, i % 3 == 0});
  }
  for (std::size_t i = 0; i < scaled(120); ++i) {
    // Twelve regions to a row keep the names unique: i = 25 becomes r.1.2.mca. The offset of 1000
    // draws sizes from other indexes than the jars use.
    files.push_back({fmt::format("saves/World/region/r.{}.{}.mca", i % 12, i / 12),
                     spread(i + 1000, 1 * kMiB, 10 * kMiB), Content::sectors, true});
  }
  for (std::size_t i = 0; i < scaled(14'500); ++i) {
    const char* folder = i % 4 == 0 ? "config/scripts" : i % 4 == 1 ? "config/mod" : "config";
    files.push_back({fmt::format("{}/{}/file-{}.cfg", folder, i % 97, i),
                     spread(i + 5000, 200, 20 * kKiB), Content::text, true});
  }
  files.push_back({"saves/World/level.dat", 4 * kKiB, Content::random, true});
  // The packs scale in size, not in number.
  files.push_back({"resourcepacks/pack.zip", static_cast<std::uint64_t>(50.0 * kMiB * scale),
                   Content::random, false});
  files.push_back({"shaderpacks/shaders.zip", static_cast<std::uint64_t>(5.0 * kMiB * scale),
                   Content::random, false});
  return files;
}

// Writes each file's content beside the archive and lets libzip pack them,
// at the fastest compression level where the plan asks for DEFLATE.
std::uint64_t write_archive(const fs::path& archive, const fs::path& sources,
                            const std::vector<PlannedFile>& files, const std::string& description) {
  int code = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (zip == nullptr) throw std::runtime_error("cannot create the archive");
  // libzip keeps only a pointer to the description, so it must outlive zip_close.
  zip_file_add(zip, "harbor.json",
               zip_source_buffer(zip, description.data(), description.size(), 0), 0);
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const fs::path source = sources / std::to_string(i);
    test_support::write_file(source, make_content(files[i].size, files[i].content, i));
    bytes += files[i].size;
    // The file is read during zip_close, so the sources must stay in place until then; in return,
    // only one file's content is held here at a time.
    zip_source_t* data = zip_source_file(zip, source.c_str(), 0, -1);
    const zip_int64_t index = zip_file_add(zip, files[i].name.c_str(), data, 0);
    if (index < 0) throw std::runtime_error("cannot add " + files[i].name);
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index),
                             files[i].deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 1);
  }
  if (zip_close(zip) != 0) throw std::runtime_error("cannot write the archive");
  return bytes;
}

void run_shell(const std::string& script) {
  auto child = platform::ChildProcess::start(
      {.program = "/bin/sh", .arguments = {"-c", script}, .working_folder = fs::current_path()});
  if (!child) throw std::runtime_error("cannot start /bin/sh: " + child.error().whole());
  auto ended = child->wait();
  if (!ended || !ended->success()) throw std::runtime_error("failed: " + script);
}

// Quotes keep spaces and dollar signs literal. Suffixes such as /part-* are added outside them, so
// the shell still expands the glob.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

void prepare_unzip_lists(const fs::path& archive, const fs::path& lists) {
  fs::create_directories(lists);
  // r/ deals whole lines out in turn, so with eight parts names 1 and 9 share a list and each
  // process gets a similar mix of entries.
  run_shell(fmt::format("unzip -Z1 {} | split -n r/{} - {}/part-", quoted(archive), kUnzipProcesses,
                        quoted(lists)));
  // Cuts the last path component and prints only names that had a slash, so harbor.json adds no
  // folder.
  run_shell(fmt::format("unzip -Z1 {} | sed -n 's|/[^/]*$||p' | sort -u > {}/folders",
                        quoted(archive), quoted(lists)));
}

// unzip processes that make the same folder at once fail, so the folders
// come first, as ours do.
std::string parallel_unzip(const fs::path& archive, const fs::path& lists, const fs::path& target) {
  // The folders list is read after cd, so `lists` must be an absolute path. Each pid is waited for
  // by itself because a bare wait would hide a failed unzip.
  return fmt::format(
      "mkdir -p {} && (cd {} && xargs -a {}/folders -d '\\n' mkdir -p) && "
      "pids=; for list in {}/part-*; do "
      "xargs -a \"$list\" -d '\\n' unzip -qq -o {} -d {} & pids=\"$pids $!\"; done; "
      "for pid in $pids; do wait $pid || exit 1; done; sync -f {}",
      quoted(target), quoted(target), quoted(lists), quoted(lists), quoted(archive), quoted(target),
      quoted(target));
}

namespace {

// A "Vm…:" figure of /proc/self/status, in MB.
double status_megabytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // stod skips the padding and stops before the unit: 20480 kB gives 20.
    if (line.starts_with(field)) return std::stod(line.substr(field.size())) / 1024.0;
  }
  return 0;
}

}  // namespace

double resident_megabytes() { return status_megabytes("VmRSS:"); }
double peak_resident_megabytes() { return status_megabytes("VmHWM:"); }

void reset_peak_resident() {
  // Writing 5 makes Linux lower VmHWM to the current resident size; the temporary stream flushes
  // as the statement ends.
  std::ofstream("/proc/self/clear_refs") << "5";
}

double scale_argument(int argc, char** argv) {
  // A trailing --scale with no value is ignored, and the first complete pair wins.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--scale") return std::atof(argv[i + 1]);
  }
  return 1.0;
}

}  // namespace bench
