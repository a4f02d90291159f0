// The local service for the browser run of the launcher page: fresh data and
// managed folders, the fake site (reached under the built-in host names) with
// one account and four catalog maps, and the service on a free port. The same
// account is also in the local account store. One map, "lantern-isle", can
// really be installed: its archive is on the fake site, and Mojang, Fabric and
// Modrinth fakes serve what its preparation fetches. Prints one JSON line with
// what the browser run needs, then serves until its standard input closes,
// reading commands from it, one a line. The game is a stand-in for the
// settings' Java that runs until the file named `gameRelease` appears. Commands:
//   release   the map's first archive download, held until then, goes on
//   update    the site publishes a new build of the map; answers "updated"
//   cut       from then on the map's first build downloads 1933 bytes short, and
//             its cached archive is gone, as after the downloads folder was
//             emptied; answers "cut"
// The player's skin and cape are the PNG files in tests/web/fixtures.

#include <cstdint>
#include <filesystem>
#include <future>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "platform/memory.hpp"
#include "server/routes/request_loop.hpp"
#include "server/state/app_state.hpp"
#include "storage/accounts.hpp"
#include "storage/json.hpp"
#include "storage/json_store.hpp"
#include "platform/digest.hpp"
#include "support/fake_fabric.hpp"
#include "support/fake_modrinth.hpp"
#include "support/fake_mojang_mirror.hpp"
#include "support/fake_site.hpp"
#include "support/temp_dir.hpp"
#include "support/test_ca.hpp"
#include "support/zip_builder.hpp"

namespace {

constexpr std::string_view kNickname = "Steve_07";
constexpr std::string_view kPassword = "секрет-123";
constexpr std::uint64_t kMachineMemoryMb = 16384;
constexpr std::string_view kInstallableMap = "lantern-isle";
constexpr std::string_view kInstallableVersion = "1.21.1";

storage::JsonValue catalog() {
  auto map = [](std::string id, std::string name, std::string category, std::string version,
                char digest) {
    return storage::JsonValue{{"id", std::move(id)},
                              {"name", std::move(name)},
                              {"category", std::move(category)},
                              {"version", std::move(version)},
                              {"sha256", std::string(64, digest)}};
  };
  return storage::JsonValue::array({
      map("orchid", "Орхидея", "adventure", "1.20.1-forge-47.2.0", 'a'),
      map("garden-keeper", "Хранитель сада", "minigame", "1.20.1", 'b'),
      map("river-keeper", "Хранитель реки", "simulator", "1.19.2-forge-43.3.0", 'c'),
  });
}

// The game's Java: waits for the release file, then ends as a game that was closed.
std::filesystem::path write_stand_in_java(const std::filesystem::path& folder,
                                          const std::filesystem::path& release) {
  const auto java = folder / "stand-in-java";
  test_support::write_file(java, "#!/bin/sh\nwhile [ ! -e '" + release.string() +
                                     "' ]; do sleep 0.1; done\nexit 0\n");
  std::filesystem::permissions(java, std::filesystem::perms::owner_all);
  return java;
}

// A build of the installable map, published with its archive; its digest.
std::string publish_build(test_support::FakeSite& site, const std::filesystem::path& folder,
                          std::string_view edition, bool held, std::shared_future<void> release) {
  const auto file = folder / (std::string(edition) + ".zip");
  test_support::write_zip(
      file, {{"harbor.json",
              storage::JsonValue{{"name", "Остров фонарей"}, {"version", kInstallableVersion}}.dump()},
             {"saves/Lantern/level.dat", "world of the " + std::string(edition) + " build"},
             {"config/edition.txt", std::string(edition)}});
  std::string bytes = test_support::read_file(file);
  const std::string sha256 = platform::hex_digest(platform::DigestKind::sha256, bytes);
  storage::JsonValue entry = {{"id", kInstallableMap},  {"name", "Остров фонарей"},
                              {"category", "adventure"}, {"version", kInstallableVersion},
                              {"sha256", sha256}};
  site.add_map(entry, {{"sha256", sha256}, {"bytes", bytes.size()}, {"revision", 1}});
  auto reply = test_support::FakeReply::bytes(std::move(bytes), "application/zip");
  site.server().serve("GET", "/packs/" + sha256 + ".zip",
                      [reply, held, release](const test_support::RecordedRequest&) {
                        if (held) release.wait();
                        return reply;
                      });
  return sha256;
}

// The build's archive downloads end 1933 bytes before their announced length,
// and no cached copy under `managed` is left to take their place.
void cut_downloads_short(test_support::FakeSite& site, const std::filesystem::path& file,
                         const std::string& sha256, const std::filesystem::path& managed) {
  auto reply = test_support::FakeReply::bytes(test_support::read_file(file), "application/zip");
  reply.declared_length = reply.body.size() + 1933;
  site.server().serve("GET", "/packs/" + sha256 + ".zip", reply);
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(managed, error)) {
    if (entry.path().filename() == sha256 + ".zip") std::filesystem::remove(entry.path(), error);
  }
}

// The jobs' clients reach the fakes; the rest stays as shipped.
server::JobConfig job_config(const test_support::FakeMojangMirror& mojang,
                             const test_support::FakeFabric& fabric,
                             const test_support::FakeModrinth& modrinth) {
  server::JobConfig jobs;
  jobs.versions.agent = mojang.agent_config();
  jobs.skin_loader.agent.extra_ca_file = test_support::TestCa::shared().certificate_file();
  jobs.skin_loader.agent.connect_to = modrinth.connect_to();
  for (const auto& entry : fabric.connect_to()) jobs.skin_loader.agent.connect_to.push_back(entry);
  return jobs;
}

Status add_local_account(const std::filesystem::path& data_dir) {
  storage::Database accounts;
  auto opened =
      storage::register_or_login(accounts, {std::string(kNickname), std::string(kPassword)},
                                 storage::AccountAction::registration);
  if (!opened) return std::unexpected(opened.error());
  std::filesystem::create_directories(data_dir);
  return storage::save_json_file(data_dir / "accounts.json", accounts, platform::kSecretFileMode);
}

int fail(const AppError& error) {
  std::cerr << "page service: " << error.whole() << '\n';
  return 1;
}

}  // namespace

int main() {
  test_support::TempDir root;
  const auto data_dir = root / "data";
  if (auto added = add_local_account(data_dir); !added) return fail(added.error());

  test_support::FakeSite site;
  site.add_account(std::string(kNickname), "steve@example.com", std::string(kPassword));
  const std::filesystem::path fixtures = TORVISH_WEB_FIXTURES;
  site.set_skin(test_support::read_file(fixtures / "skin.png"));
  site.set_cape(test_support::read_file(fixtures / "cape.png"));
  auto maps = catalog();
  for (const auto& map : maps) {
    site.add_map(map, {{"sha256", map.at("sha256")}, {"bytes", 1024}, {"revision", 1}});
  }
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  const auto archives = root / "archives";
  std::filesystem::create_directories(archives);
  const std::string first_build = publish_build(site, archives, "first", true, released);
  maps.push_back(storage::JsonValue{{"id", kInstallableMap},
                                    {"name", "Остров фонарей"},
                                    {"category", "adventure"},
                                    {"version", kInstallableVersion}});

  // A version whose natives can be extracted, so that its game can start.
  test_support::FakeVersionOptions version;
  version.id = std::string(kInstallableVersion);
  version.natives_jar = test_support::zip_bytes({{.name = "linux/x64/libnative.so", .bytes = "so"}});
  test_support::FakeMojangMirror mojang(test_support::generate_fake_version(version));
  test_support::FakeFabric fabric{std::string(kInstallableVersion)};
  fabric.serve_defaults();
  test_support::FakeModrinth modrinth;
  const std::string jar = "CustomSkinLoader for Fabric";
  const std::string url = modrinth.publish("f2", "CustomSkinLoader_Fabric-14.28.jar", jar);
  modrinth.set_versions(storage::JsonValue::array({test_support::FakeModrinth::release(
      "14.28-fabric", {std::string(kInstallableVersion)}, {"fabric"}, url, jar)}));

  server::AppStateConfig config;
  config.data_dir = server::DataFolder{data_dir};
  config.port = 0;
  config.managed_dir = root / "managed";
  config.site = site.client();
  config.jobs = job_config(mojang, fabric, modrinth);
  config.measure_memory = [] {
    platform::MemoryFigures figures;
    figures.installed_kib = kMachineMemoryMb * 1024;
    return figures;
  };
  auto started = server::AppState::create(std::move(config));
  if (!started) return fail(started.error());
  const auto state = started->state;
  const auto game_release = root / "game-release";
  const auto java = write_stand_in_java(root.path(), game_release);
  state->settings.with([&](settings::Settings& settings) { settings.java = java; });
  const auto stopper = started->server.stopper();
  std::thread serving(server::server_thread_main, std::move(started->server), state);

  const storage::JsonValue ready = {
      {"origin", state->origin}, {"token", state->desktop_token}, {"dataDir", data_dir.string()},
      {"nickname", kNickname},   {"password", kPassword},         {"maps", maps},
      {"gameRelease", game_release.string()},
  };
  auto announcement = storage::to_compact_json(ready);
  if (!announcement) return fail(announcement.error());
  std::cout << *announcement << std::endl;

  bool held = true;
  for (std::string line; std::getline(std::cin, line);) {
    if (line == "release" && held) {
      release.set_value();
      held = false;
    } else if (line == "update") {
      publish_build(site, archives, "second", false, released);
      std::cout << "updated" << std::endl;
    } else if (line == "cut") {
      cut_downloads_short(site, archives / "first.zip", first_build, root / "managed");
      std::cout << "cut" << std::endl;
    }
  }
  if (held) release.set_value();
  stopper.stop();
  serving.join();
  return 0;
}
