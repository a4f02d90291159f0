// A cold install of a catalog map, as a player waits for it: the archive of a
// generated modded map comes from the fake site over loopback HTTPS, is
// checked against its published SHA-256, unpacked, flushed and prepared.
// The baseline in the same run is the same work by standard tools: curl of
// the archive, then sha256sum, then unzip -q.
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
  const double scale = scale_argument(argc, argv);
  test_support::TempDir dir;
  auto files = modded_map(scale);
  files.push_back({"mods/CustomSkinLoader_Forge-14.28.jar", 300'000, Content::random, false});
  std::printf("generating the archive ...\n");
  const std::uint64_t unpacked = write_archive(
      dir / "map.zip", dir / "sources", files,
      JsonValue{{"name", "Benchmark map"}, {"version", kVersion}}.dump());
  fs::remove_all(dir / "sources");
  std::string bytes = test_support::read_file(dir / "map.zip");
  fs::remove(dir / "map.zip");
  const std::string sha256 = platform::hex_digest(platform::DigestKind::sha256, bytes);
  std::printf("archive: %zu entries, %.1f MB unpacked, %.1f MB packed\n", files.size() + 1,
              static_cast<double>(unpacked) / 1e6, static_cast<double>(bytes.size()) / 1e6);

  test_support::FakeSite site;
  site.add_map({{"id", "bench"}, {"sha256", sha256}, {"name", "Benchmark map"}},
               {{"sha256", sha256}, {"bytes", bytes.size()}});
  const std::string path = "/packs/" + sha256 + ".zip";
  site.server().serve("GET", path, test_support::FakeReply::bytes(std::move(bytes), "application/zip"));
  write_profiles(dir / "launcher" / "minecraft");

  std::string connect;
  for (const auto& entry : site.client_config().http.connect_to) {
    connect += " --connect-to " + bench::quoted(entry);
  }
  const fs::path fetched = dir / "curl" / "map.zip";
  fs::create_directories(fetched.parent_path());
  run_shell("sync");
  const double baseline = seconds_of([&] {
    run_shell(fmt::format(
        "curl -sSf --cacert {}{} -o {} {} && sha256sum {} > /dev/null && unzip -q {} -d {}",
        bench::quoted(test_support::TestCa::shared().certificate_file()), connect, bench::quoted(fetched),
        bench::quoted(std::string(cloud::kBuiltInSiteOrigin) + path), bench::quoted(fetched), bench::quoted(fetched),
        bench::quoted(dir / "unzip")));
  });
  fs::remove_all(dir / "curl");
  fs::remove_all(dir / "unzip");
  run_shell("sync");

  const auto state = launcher(dir / "launcher", site);
  const double ours = seconds_of([&] {
    auto installed =
        server::install_catalog_build(state, "bench", server::ActivityState::installing, false);
    if (!installed) throw std::runtime_error(installed.error().whole());
  });

  const double megabytes = static_cast<double>(unpacked) / 1e6;
  std::printf("%-46s %8.2f s  %8.1f MB/s\n", "install_catalog_build (download, unpack, flush)",
              ours, megabytes / ours);
  std::printf("%-46s %8.2f s  %8.1f MB/s\n", "baseline: curl && sha256sum && unzip -q", baseline,
              megabytes / baseline);
  std::printf("ratio ours / baseline: %.2f (target <= 1.0)\n", ours / baseline);
  return 0;
}
