// Installs a generated Minecraft version of realistic size from the local
// HTTPS mirror and verifies the complete folder, and compares both with the
// same work done by standard tools: curl fetching the same URLs with 12
// parallel transfers, and sha1sum in 15 parallel processes. The mirror's
// certificate is checked against a CA file the size of the system's store,
// as a real host's would be, and the CPU time of the cold install is shown
// beside curl's (both with the mirror's own, which runs in this process).
//
//   game_files_bench [--scale S]   (S = 1 is about 4,000 assets and 650 MB)

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bootstrap/download_workers.hpp"
#include "cloud/trust_store.hpp"
#include "platform/open_file.hpp"
#include "platform/process.hpp"
#include "support/fake_mojang_mirror.hpp"
#include "support/recording_reporter.hpp"
#include "support/temp_dir.hpp"
#include "support/test_ca.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = 1024 * kKiB;

// A size in [low, high] that looks random but is the same on every run.
std::uint64_t spread(std::size_t index, std::uint64_t low, std::uint64_t high) {
  std::uint64_t x = index * 0x9E3779B97F4A7C15ull + 12345;
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  return low + x % (high - low + 1);
}

// Sounds, then textures, language files and music, in the proportions of a
// real asset index.
struct AssetMix {
  std::size_t sounds, textures, languages, music;
  std::size_t count() const { return sounds + textures + languages + music; }
  std::uint64_t size(std::size_t i) const {
    if (i < sounds) return spread(i, 5 * kKiB, 70 * kKiB);
    i -= sounds;
    if (i < textures) return spread(i + 100'000, 100 * kKiB, 700 * kKiB);
    i -= textures;
    if (i < languages) return spread(i + 200'000, 450 * kKiB, 550 * kKiB);
    i -= languages;
    return spread(i + 300'000, 1 * kMiB, 9 * kMiB);
  }
};

struct Figures {
  double seconds;
  std::size_t files;
  std::uint64_t bytes;
  std::string line(const char* what) const {
    return fmt::format("{:<38} {:>9.0f} files/s {:>8.1f} MB/s  ({:.2f} s)", what,
                       files_per_second(), static_cast<double>(bytes) / 1e6 / seconds, seconds);
  }
  double files_per_second() const { return static_cast<double>(files) / seconds; }
};

template <class F>
double seconds_of(F&& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU time of this process, all threads.
double process_cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The system's CA bundle with the test CA after it.
fs::path system_sized_ca_file(const fs::path& folder) {
  const fs::path file = folder / "system-and-test-ca.pem";
  std::ofstream out(file, std::ios::binary);
  for (const fs::path& part :
       {cloud::system_trust_files().bundle, test_support::TestCa::shared().certificate_file()}) {
    std::ifstream in(part, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + part.string());
    out << in.rdbuf() << "\n";
  }
  return file;
}

// "1m2.5s", as the shell's "times" writes a duration.
double minutes_and_seconds(const std::string& text) {
  const std::size_t m = text.find('m');
  if (m == std::string::npos) return 0;
  return std::atof(text.substr(0, m).c_str()) * 60 + std::atof(text.c_str() + m + 1);
}

// The user and system seconds of a shell's children, from its "times" output:
// a line for the shell itself, then one for its children.
double children_cpu_seconds(const fs::path& times_file) {
  std::ifstream in(times_file);
  std::string user, system;
  in >> user >> system >> user >> system;
  return minutes_and_seconds(user) + minutes_and_seconds(system);
}

// Every file except the metadata documents becomes a job, laid out by host and path.
std::vector<bootstrap::DownloadJob> game_file_jobs(const test_support::FakeMojangVersion& version,
                                                   const fs::path& folder) {
  std::vector<bootstrap::DownloadJob> jobs;
  for (const auto& [url, bytes] : version.files) {
    if (url.starts_with("https://piston-meta.mojang.com/")) continue;
    const auto [host, path] = test_support::split_url(url);
    jobs.push_back(
        {folder / host / path.substr(1), {url, test_support::sha1_hex(bytes), bytes.size()}});
  }
  return jobs;
}

void run_shell(const std::string& script) {
  auto child = platform::ChildProcess::start(
      {.program = "/bin/sh", .arguments = {"-c", script}, .working_folder = fs::current_path()});
  if (!child) throw std::runtime_error("cannot start /bin/sh: " + child.error().whole());
  auto ended = child->wait();
  if (!ended || !ended->success()) throw std::runtime_error("baseline failed: " + script);
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

}  // namespace

int main(int argc, char** argv) {
  double scale = 1.0;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--scale") scale = std::atof(argv[i + 1]);
  }
  auto scaled = [&](std::size_t n) {
    return std::max<std::size_t>(1, static_cast<std::size_t>(static_cast<double>(n) * scale));
  };
  const AssetMix mix{scaled(3670), scaled(100), scaled(150), scaled(80)};

  test_support::FakeVersionOptions options;
  options.asset_count = mix.count();
  options.asset_size = [&](std::size_t i) { return mix.size(i); };
  options.library_count = scaled(60);
  options.library_size = [](std::size_t i) { return spread(i + 400'000, 20 * kKiB, 2 * kMiB); };
  std::printf("generating the version ...\n");
  test_support::FakeMojangMirror mirror(test_support::generate_fake_version(options));
  test_support::TempDir dir;
  const fs::path ca_file = system_sized_ca_file(dir.path());
  cloud::HttpAgentConfig agent = mirror.agent_config();
  agent.extra_ca_file = ca_file;
  std::optional<cloud::HttpClient> client = cloud::http_agent_with_timeout(600, agent);

  const auto jobs = game_file_jobs(mirror.version(), dir / "ours");
  std::uint64_t bytes = 0;
  for (const auto& job : jobs) bytes += job.download.size;
  std::printf("game files: %zu files, %.1f MB\n", jobs.size(), static_cast<double>(bytes) / 1e6);

  test_support::RecordingReporter reporter;
  auto prepare = [&] {
    if (auto done = bootstrap::download_all(*client, jobs, reporter, "bench"); !done) {
      throw std::runtime_error(done.error().whole());
    }
  };
  const double cpu_before_cold = process_cpu_seconds();
  const Figures cold{seconds_of(prepare), jobs.size(), bytes};
  const double cold_cpu = process_cpu_seconds() - cpu_before_cold;
  const Figures verify{seconds_of(prepare), jobs.size(), bytes};
  std::printf("connections used: %zu\n", mirror.connection_count());
  // Its kept-alive connections would hold server threads the baseline needs.
  client.reset();

  // curl over the same URLs, 12 transfers at once, through the same mirror;
  // connections are opened at once rather than waiting to multiplex, which an
  // HTTP/1.1 server never offers.
  const fs::path curl_config = dir / "curl.config";
  {
    std::ofstream config(curl_config);
    for (const auto& job : jobs) {
      const fs::path output = dir / "curl" / job.path.lexically_relative(dir / "ours");
      config << "url = \"" << job.download.url << "\"\noutput = \"" << output.string() << "\"\n";
    }
  }
  std::string connect_to;
  for (const auto& entry : mirror.agent_config().connect_to) connect_to += " --connect-to " + entry;
  const fs::path curl_times = dir / "curl.times";
  const double cpu_before_curl = process_cpu_seconds();
  const Figures curl{
      seconds_of([&] {
        run_shell(fmt::format(
            "curl --silent --fail --create-dirs --parallel --parallel-immediate --parallel-max 12 "
            "--cacert {} {} --config {} && times > {}",
            quoted(ca_file), connect_to, quoted(curl_config), quoted(curl_times)));
      }),
      jobs.size(), bytes};
  const double curl_cpu =
      process_cpu_seconds() - cpu_before_curl + children_cpu_seconds(curl_times);

  // sha1sum over the complete folder, 15 processes at once.
  const Figures sha1sum{
      seconds_of([&] {
        run_shell(fmt::format("find {} -type f -print0 | xargs -0 -P 15 -n 64 sha1sum > /dev/null",
                              quoted(dir / "ours")));
      }),
      jobs.size(), bytes};

  std::printf("%s\n", cold.line("cold install (12 workers)").c_str());
  std::printf("%s\n", curl.line("baseline: curl --parallel-max 12").c_str());
  std::printf("%s\n", verify.line("verify complete folder").c_str());
  std::printf("%s\n", sha1sum.line("baseline: sha1sum x15").c_str());
  std::printf("CPU time of the cold install: %.2f s; of curl: %.2f s (both with the mirror's)\n",
              cold_cpu, curl_cpu);
  std::printf("ratio cold install / curl:  %.2f (target >= 1.0)\n",
              cold.files_per_second() / curl.files_per_second());
  std::printf("ratio CPU curl / cold install: %.2f (target >= 1.0)\n", curl_cpu / cold_cpu);
  std::printf("ratio verify / sha1sum:     %.2f (target >= 0.7)\n",
              verify.files_per_second() / sha1sum.files_per_second());
  return 0;
}
