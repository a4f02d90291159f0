// The local service for the browser run of the launcher page: fresh data and
// managed folders, one account that can sign in, the service on a free port.
// Prints one JSON line with what the browser run needs, then serves until its
// standard input closes.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "platform/memory.hpp"
#include "server/app_state.hpp"
#include "server/request_loop.hpp"
#include "storage/accounts.hpp"
#include "storage/json.hpp"
#include "storage/json_store.hpp"
#include "support/temp_dir.hpp"

namespace {

constexpr std::string_view kNickname = "Steve_07";
constexpr std::string_view kPassword = "секрет-123";
constexpr std::uint64_t kMachineMemoryMb = 16384;

Status add_account(const std::filesystem::path& data_dir) {
  storage::Database accounts;
  auto opened = storage::register_or_login(
      accounts, {std::string(kNickname), std::string(kPassword)},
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
  if (auto added = add_account(data_dir); !added) return fail(added.error());

  server::AppStateConfig config;
  config.data_dir = server::DataFolder{data_dir};
  config.port = 0;
  config.managed_dir = root / "managed";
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

  storage::JsonValue ready = {
      {"origin", state->origin},
      {"token", state->desktop_token},
      {"dataDir", data_dir.string()},
      {"nickname", kNickname},
      {"password", kPassword},
      {"maps", storage::JsonValue::array()},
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
