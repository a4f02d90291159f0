// A cold install of a catalog map, as a player waits for it: the archive of a
// generated modded map comes from the fake site over loopback HTTPS, is
// checked against its published SHA-256, unpacked, flushed and prepared.
// The baselines in the same run are the same work by standard tools: curl
// of the archive, then sha256sum, then unzip -q; and the best of them with
// our promises: curl, openssl's digest, eight unzip processes over disjoint
// entry lists and a flush of the file system.
//
//   catalog_install_bench [--scale S]   (S = 1 is about 15,000 entries and 1 GB)

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "cloud/site_client.hpp"
#include "modded_map.hpp"
#include "platform/digest.hpp"
#include "platform/time_zone.hpp"
#include "server/jobs/catalog_install.hpp"
#include "server/state/app_state.hpp"
#include "storage/json.hpp"
#include "support/fake_site.hpp"
#include "support/temp_dir.hpp"
#include "support/test_ca.hpp"

namespace {

namespace fs = std::filesystem;
using namespace bench;
using storage::JsonValue;

constexpr char kVersion[] = "1.20.1-forge-47.2.0";

// The Forge profile the build names, and the player's own skin loader jar in
// the archive, so that the preparation asks no other server.
void write_profiles(const fs::path& minecraft) {
  test_support::write_file(minecraft / "versions/1.20.1/1.20.1.json",
                           JsonValue{{"id", "1.20.1"}, {"mainClass", "Main"}}.dump());
  test_support::write_file(
      minecraft / "versions" / kVersion / (std::string(kVersion) + ".json"),
      JsonValue{{"id", kVersion},
                {"inheritsFrom", "1.20.1"},
                {"libraries", {{{"name", "net.minecraftforge:fmlloader:1.20.1-47.2.0"}}}}}
          .dump());
}

std::shared_ptr<server::AppState> launcher(const fs::path& root, const test_support::FakeSite& site) {
  server::AppStateConfig config;
  config.data_dir = server::DataFolder{root / "data"};
  config.port = 0;
  config.site = site.client();
  auto started = server::AppState::create(std::move(config));
  if (!started) throw std::runtime_error(started.error().whole());
  started->state->settings.with(
      [&](settings::Settings& value) { value.minecraft = root / "minecraft"; });
  return started->state;
}

}  // namespace

int main(int argc, char** argv) {
  platform::pin_local_time_zone();
  const double scale = scale_argument(argc, argv);
  test_support::TempDir dir;
  auto files = modded_map(scale);
  files.push_back({"mods/CustomSkinLoader_Forge-14.28.jar", 300'000, Content::random, false});
  std::printf("generating the archive ...\n");
  const fs::path archive = dir / "map.zip";
  const std::uint64_t unpacked = write_archive(
      archive, dir / "sources", files,
      JsonValue{{"name", "Benchmark map"}, {"version", kVersion}}.dump());
  fs::remove_all(dir / "sources");
  const auto digest = platform::digest_file(archive, platform::DigestKind::sha256, UINT64_MAX);
  if (!digest || !*digest) throw std::runtime_error("cannot digest the archive");
  const std::string sha256 = *(*digest)->hex;
  const std::uint64_t packed = (*digest)->length;
  std::printf("archive: %zu entries, %.1f MB unpacked, %.1f MB packed\n", files.size() + 1,
              static_cast<double>(unpacked) / 1e6, static_cast<double>(packed) / 1e6);
  prepare_unzip_lists(archive, dir / "lists");

  test_support::FakeSite site;
  site.add_map({{"id", "bench"}, {"sha256", sha256}, {"name", "Benchmark map"}},
               {{"sha256", sha256}, {"bytes", packed}});
  const std::string path = "/packs/" + sha256 + ".zip";
  site.server().serve("GET", path, test_support::FakeReply::file(archive, "application/zip"));
  write_profiles(dir / "launcher" / "minecraft");

  std::string connect;
  for (const auto& entry : site.client_config().http.connect_to) {
    connect += " --connect-to " + bench::quoted(entry);
  }
  const fs::path fetched = dir / "curl" / "map.zip";
  const std::string curl =
      fmt::format("curl -sSf --cacert {}{} -o {} {}",
                  bench::quoted(test_support::TestCa::shared().certificate_file()), connect,
                  bench::quoted(fetched), bench::quoted(std::string(cloud::kBuiltInSiteOrigin) + path));
  // Each side starts with nothing of its own on the disk and nothing left to flush.
  const auto timed_shell = [&](const std::string& script) {
    fs::create_directories(fetched.parent_path());
    run_shell("sync");
    const double seconds = seconds_of([&] { run_shell(script); });
    fs::remove_all(dir / "curl");
    fs::remove_all(dir / "unzip");
    return seconds;
  };
  const double baseline = timed_shell(fmt::format("{} && sha256sum {} > /dev/null && unzip -q {} -d {}",
                                                  curl, bench::quoted(fetched), bench::quoted(fetched),
                                                  bench::quoted(dir / "unzip")));
  const double best_tools =
      timed_shell(fmt::format("{} && openssl dgst -sha256 {} > /dev/null && {}", curl,
                              bench::quoted(fetched),
                              parallel_unzip(fetched, dir / "lists", dir / "unzip")));
  run_shell("sync");

  const auto state = launcher(dir / "launcher", site);
  const double ours = seconds_of([&] {
    auto installed =
        server::install_catalog_build(state, "bench", server::ActivityState::installing, false);
    if (!installed) throw std::runtime_error(installed.error().whole());
  });

  const double megabytes = static_cast<double>(unpacked) / 1e6;
  const auto line = [&](const char* what, double seconds) {
    std::printf("%-62s %8.2f s  %8.1f MB/s\n", what, seconds, megabytes / seconds);
  };
  line("install_catalog_build (download, unpack, flush)", ours);
  line("baseline: curl && sha256sum && unzip -q", baseline);
  line("best tools: curl && openssl dgst && 8 x unzip && sync -f", best_tools);
  std::printf("ratio ours / best tools: %.2f (target <= 0.7)\n", ours / best_tools);
  std::printf("ratio ours / (curl && sha256sum && unzip -q): %.2f\n", ours / baseline);
  return 0;
}
