// The local service for the browser run of the launcher page: fresh data and
// managed folders, the fake site (reached under the built-in host names) with
// one account and three catalog maps, and the service on a free port. The same
// account is also in the local account store. Prints one JSON line with what
// the browser run needs, then serves until its standard input closes.

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "cloud/site_client.hpp"
#include "platform/memory.hpp"
#include "server/app_state.hpp"
#include "server/request_loop.hpp"
#include "storage/accounts.hpp"
#include "storage/json.hpp"
#include "storage/json_store.hpp"
#include "support/fake_site.hpp"
#include "support/temp_dir.hpp"
#include "support/test_ca.hpp"

namespace {

constexpr std::string_view kNickname = "Steve_07";
constexpr std::string_view kPassword = "секрет-123";
constexpr std::uint64_t kMachineMemoryMb = 16384;

// The host of an "https://host" origin.
std::string host_of(std::string_view origin) {
  origin.remove_prefix(origin.find("://") + 3);
  return std::string(origin.substr(0, origin.find(':')));
}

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
  auto opened = storage::register_or_login(
      accounts, {std::string(kNickname), std::string(kPassword)},
      storage::AccountAction::registration);
  if (!opened) return std::unexpected(opened.error());
  std::filesystem::create_directories(data_dir);
  return storage::save_json_file(data_dir / "accounts.json", accounts, platform::kSecretFileMode);
}

Result<cloud::SiteClient> client_of(test_support::FakeSite& site) {
  cloud::SiteConfig config;
  config.http.extra_ca_file = test_support::TestCa::shared().certificate_file();
  for (const auto origin : {cloud::kBuiltInSiteOrigin, cloud::kBuiltInFallbackOrigin}) {
    config.http.connect_to.push_back(site.server().connect_to(host_of(origin)));
  }
  return cloud::site_config_new(config);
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

  test_support::FakeSite site({host_of(cloud::kBuiltInSiteOrigin),
                               host_of(cloud::kBuiltInFallbackOrigin)});
  site.add_account(std::string(kNickname), "steve@example.com", std::string(kPassword));
  const auto maps = catalog();
  for (const auto& map : maps) {
    site.add_map(map, {{"sha256", map.at("sha256")}, {"bytes", 1024}, {"revision", 1}});
  }
  auto client = client_of(site);
  if (!client) return fail(client.error());

  server::AppStateConfig config;
  config.data_dir = server::DataFolder{data_dir};
  config.port = 0;
  config.managed_dir = root / "managed";
  config.site = std::move(*client);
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
      {"origin", state->origin},         {"token", state->desktop_token},
      {"dataDir", data_dir.string()},    {"nickname", kNickname},
      {"password", kPassword},           {"maps", maps},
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
