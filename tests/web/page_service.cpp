// The local service for the browser run of the launcher page: fresh data and
// managed folders, the fake site (reached under the built-in host names) with
// one account and three catalog maps, and the service on a free port. The same
// account is also in the local account store. One map, "garden-keeper", is
// installed before the page opens, from the fake Mojang mirror, Modrinth and
// Fabric; its game is a stand-in for Java that runs until the file named
// `gameRelease` appears. Prints one JSON line with what the browser run needs,
// then serves until its standard input closes. The player's skin and cape are
// the PNG files in tests/web/fixtures.

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "platform/digest.hpp"
#include "platform/memory.hpp"
#include "server/jobs/catalog_install.hpp"
#include "server/routes/request_loop.hpp"
#include "server/state/activity_setters.hpp"
#include "server/state/app_state.hpp"
#include "storage/accounts.hpp"
#include "storage/json.hpp"
#include "storage/json_store.hpp"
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

constexpr std::string_view kPlayableMap = "garden-keeper";

// The archive of the playable map, on the fake mirror's Minecraft version.
std::string playable_archive() {
  return test_support::zip_bytes(
      {{.name = "harbor.json", .bytes = R"({"name":"Хранитель сада","version":"1.21.1"})"},
       {.name = "saves/Сад/level.dat", .bytes = "level"}});
}

storage::JsonValue catalog(std::string_view playable_sha256) {
  auto map = [](std::string id, std::string name, std::string category, std::string version,
                char digest) {
    return storage::JsonValue{{"id", std::move(id)},
                              {"name", std::move(name)},
                              {"category", std::move(category)},
                              {"version", std::move(version)},
                              {"sha256", std::string(64, digest)}};
  };
  storage::JsonValue maps = storage::JsonValue::array({
      map("orchid", "Орхидея", "adventure", "1.20.1-forge-47.2.0", 'a'),
      map("garden-keeper", "Хранитель сада", "minigame", "1.21.1", 'b'),
      map("river-keeper", "Хранитель реки", "simulator", "1.19.2-forge-43.3.0", 'c'),
  });
  maps[1]["sha256"] = std::string(playable_sha256);
  return maps;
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
  const std::string archive = playable_archive();
  const std::string playable_sha256 = platform::hex_digest(platform::DigestKind::sha256, archive);
  site.script("GET", "/packs/" + playable_sha256 + ".zip",
              test_support::FakeReply::bytes(archive, "application/zip"));
  const auto maps = catalog(playable_sha256);
  for (const auto& map : maps) {
    const bool playable = map.at("id") == kPlayableMap;
    site.add_map(map, {{"sha256", map.at("sha256")},
                       {"bytes", playable ? archive.size() : 1024},
                       {"revision", 1}});
  }

  // A version whose natives can be extracted, so that the game can start.
  test_support::FakeVersionOptions version;
  version.natives_jar = test_support::zip_bytes({{.name = "linux/x64/libnative.so", .bytes = "so"}});
  test_support::FakeMojangMirror mirror(test_support::generate_fake_version(version));
  test_support::FakeModrinth modrinth;
  test_support::FakeFabric fabric;
  fabric.serve_defaults();
  const std::string skin_loader = "CustomSkinLoader for Fabric";
  modrinth.set_versions(storage::JsonValue::array({test_support::FakeModrinth::release(
      "14.28-fabric", {"1.21.1"}, {"fabric"},
      modrinth.publish("f2", "CustomSkinLoader_Fabric-14.28.jar", skin_loader), skin_loader)}));

  server::AppStateConfig config;
  config.data_dir = server::DataFolder{data_dir};
  config.port = 0;
  config.managed_dir = root / "managed";
  config.site = site.client();
  config.measure_memory = [] {
    platform::MemoryFigures figures;
    figures.installed_kib = kMachineMemoryMb * 1024;
    return figures;
  };
  config.jobs.versions.agent = mirror.agent_config();
  config.jobs.skin_loader.agent.extra_ca_file = test_support::TestCa::shared().certificate_file();
  config.jobs.skin_loader.agent.connect_to = modrinth.connect_to();
  for (auto& entry : fabric.connect_to()) config.jobs.skin_loader.agent.connect_to.push_back(entry);
  auto started = server::AppState::create(std::move(config));
  if (!started) return fail(started.error());
  const auto state = started->state;

  const auto release = root / "game-release";
  const auto java = write_stand_in_java(root.path(), release);
  state->settings.with([&](settings::Settings& settings) { settings.java = java; });
  auto installed = server::install_catalog_build(state, std::string(kPlayableMap),
                                                 server::ActivityState::installing, false);
  if (!installed) return fail(installed.error());
  server::set_activity(state->activity, server::ActivityState::idle, "", 0);
  const auto stopper = started->server.stopper();
  std::thread serving(server::server_thread_main, std::move(started->server), state);

  const storage::JsonValue ready = {
      {"origin", state->origin}, {"token", state->desktop_token}, {"dataDir", data_dir.string()},
      {"nickname", kNickname},   {"password", kPassword},         {"maps", maps},
      {"playableMap", kPlayableMap}, {"gameRelease", release.string()},
  };
  auto announcement = storage::to_compact_json(ready);
  if (!announcement) return fail(announcement.error());
  std::cout << *announcement << std::endl;

  for (std::string line; std::getline(std::cin, line);) {
  }
  stopper.stop();
  serving.join();
  return 0;
}
