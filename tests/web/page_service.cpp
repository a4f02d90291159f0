// The local service for the browser run of the launcher page: fresh data and
// managed folders, the fake site (reached under the built-in host names) with
// one account and three catalog maps, and the service on a free port. The same
// account is also in the local account store. Prints one JSON line with what
// the browser run needs, then serves until its standard input closes. The
// player's skin and cape are the PNG files in tests/web/fixtures.

#include <cstdint>
#include <filesystem>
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
#include "support/fake_site.hpp"
#include "support/temp_dir.hpp"

namespace {

constexpr std::string_view kNickname = "Steve_07";
constexpr std::string_view kPassword = "секрет-123";
constexpr std::uint64_t kMachineMemoryMb = 16384;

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
  const auto maps = catalog();
  for (const auto& map : maps) {
    site.add_map(map, {{"sha256", map.at("sha256")}, {"bytes", 1024}, {"revision", 1}});
  }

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
  auto started = server::AppState::create(std::move(config));
  if (!started) return fail(started.error());
  const auto state = started->state;
  const auto stopper = started->server.stopper();
  std::thread serving(server::server_thread_main, std::move(started->server), state);

  const storage::JsonValue ready = {
      {"origin", state->origin}, {"token", state->desktop_token}, {"dataDir", data_dir.string()},
      {"nickname", kNickname},   {"password", kPassword},         {"maps", maps},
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
