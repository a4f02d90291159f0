// The page's status poll against the real local service: at rest; while ten
// clients stall in their request bodies and the site stalls every catalog
// request and sign-in sent to it; while 200 local connections hold half-sent
// request heads and are opened again as soon as they are closed (and then
// twice as many as the connection table holds); and while
// clients list a map folder of 10,000 worlds. Prints the poll's p50 and p99
// in each run, their ratio to the run at rest, and the share of polls
// answered.
//
//   status_poll_bench [--polls N] [--worlds W]
//     (N polls in each run, 400 by default; W worlds in the map folder,
//     10,000 by default)

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/routes/request_loop.hpp"
#include "server/state/app_state.hpp"
#include "storage/json.hpp"
#include "support/fake_site.hpp"
#include "support/raw_http.hpp"
#include "support/temp_dir.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using test_support::RawConnection;
using test_support::RawHeaders;
using test_support::request_text;

constexpr int kStalledClients = 10;
constexpr int kSiteClients = 10;
constexpr int kHalfOpenConnections = 200;
constexpr int kListingClients = 4;

struct Percentiles {
  double p50_ms = 0;
  double p99_ms = 0;
};

Percentiles percentiles(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const auto at = [&](double share) {
    const auto index = static_cast<std::size_t>(share * static_cast<double>(samples.size()));
    return samples[std::min(index, samples.size() - 1)];
  };
  return {at(0.50), at(0.99)};
}

class Service {
 public:
  explicit Service(const test_support::FakeSite& site) {
    server::AppStateConfig config;
    config.data_dir = server::DataFolder{root_ / "data"};
    config.port = 0;
    config.managed_dir = root_ / "managed";
    config.site = site.client();
    auto started = server::AppState::create(std::move(config));
    if (!started) {
      fmt::print(stderr, "the service did not start: {}\n", started.error().whole());
      std::exit(1);
    }
    state_ = started->state;
    port_ = started->server.port();
    stopper_.emplace(started->server.stopper());
    thread_ = std::thread(server::server_thread_main, std::move(started->server), state_);
  }
  ~Service() {
    stopper_->stop();
    thread_.join();
  }

  std::uint16_t port() const { return port_; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string origin() const { return "http://" + host(); }
  const std::string& token() const { return state_->desktop_token; }

  // One status poll on a connection of its own, in milliseconds; none when
  // it was not answered.
  std::optional<double> poll() const {
    const auto start = Clock::now();
    try {
      const auto reply = test_support::exchange(port_, get("/api/desktop/status"));
      if (reply.status != 200) return std::nullopt;
    } catch (const std::exception&) {
      return std::nullopt;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }

  std::string get(std::string_view path) const {
    return request_text("GET", path, {{"Host", host()}, {"X-Corvantis", token()}});
  }

  std::string post(std::string_view path, std::string_view body) const {
    return request_text("POST", path,
                        {{"Host", host()},
                         {"Origin", origin()},
                         {"X-Corvantis", token()},
                         {"Content-Type", "application/json"},
                         {"Content-Length", std::to_string(body.size())}},
                        body);
  }

 private:
  test_support::TempDir root_;
  std::shared_ptr<server::AppState> state_;
  std::uint16_t port_ = 0;
  std::optional<server::HttpServerStopper> stopper_;
  std::thread thread_;
};

// Clients that send a request again as soon as the last one was answered
// (or, for a request that is never finished, as soon as the service closed
// it), until stopped.
class Load {
 public:
  void add(std::uint16_t port, std::string sent) {
    threads_.emplace_back([this, port, sent = std::move(sent)] {
      while (!stopping_) {
        try {
          RawConnection connection(port);
          connection.send(sent);
          ++sent_;
          (void)connection.read_response();
        } catch (const std::exception&) {
          // Refused or reset: open the next one.
        }
      }
    });
  }
  int sent() const { return sent_; }
  void stop() { stopping_ = true; }
  ~Load() {
    stop();
    for (auto& thread : threads_) thread.join();
  }

 private:
  std::atomic<bool> stopping_ = false;
  std::atomic<int> sent_ = 0;
  std::vector<std::thread> threads_;
};

struct PollRun {
  Percentiles answered;
  int count = 0;
  int answered_count = 0;
};

PollRun polls(const Service& service, int count) {
  std::vector<double> samples;
  for (int i = 0; i < count; ++i) {
    if (auto ms = service.poll()) samples.push_back(*ms);
  }
  PollRun run{{}, count, static_cast<int>(samples.size())};
  if (!samples.empty()) run.answered = percentiles(std::move(samples));
  return run;
}

// A map folder of `count` worlds, each a folder with its level.dat.
void make_map_folder(const std::filesystem::path& folder, int count) {
  for (int i = 0; i < count; ++i) {
    test_support::write_file(folder / fmt::format("world-{:05}", i) / "level.dat", "level");
  }
}

void print_run(std::string_view what, const PollRun& run, const PollRun& rest) {
  fmt::print("  {:<42} p50 {:8.3f} ms   p99 {:8.3f} ms   ({:.2f}x, {:.2f}x at rest)   "
             "answered {}/{}\n",
             what, run.answered.p50_ms, run.answered.p99_ms,
             run.answered.p50_ms / rest.answered.p50_ms,
             run.answered.p99_ms / rest.answered.p99_ms, run.answered_count, run.count);
}

}  // namespace

int main(int argc, char** argv) {
  int count = 400;
  int worlds = 10000;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--polls") count = std::max(1, std::atoi(argv[i + 1]));
    if (std::string(argv[i]) == "--worlds") worlds = std::max(1, std::atoi(argv[i + 1]));
  }

  auto site = std::make_unique<test_support::FakeSite>();
  test_support::FakeReply stalled;
  stalled.stall = test_support::FakeReply::Stall::kBeforeHead;
  site->server().serve("GET", "/api/maps", stalled);
  site->server().serve("POST", "/api/login", stalled);
  Service service(*site);

  (void)polls(service, std::min(count, 20));  // warms the connections and caches up
  const PollRun rest = polls(service, count);

  PollRun stalls;
  {
    Load load;
    const std::string settings = service.post("/api/desktop/settings", R"({"memory":2048})");
    for (int i = 0; i < kStalledClients; ++i) {
      load.add(service.port(), settings.substr(0, settings.size() - 3));
    }
    for (int i = 0; i < kSiteClients; ++i) {
      load.add(service.port(),
               i % 2 == 0 ? service.get("/api/desktop/catalog")
                          : service.post("/api/login", R"({"nickname":"Steve_07","password":"x"})"));
    }
    while (load.sent() < kStalledClients + kSiteClients || site->requests_to("/api/maps").empty() ||
           site->requests_to("/api/login").empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stalls = polls(service, count);
    load.stop();
    // The site lets its stalled replies go, so the clients waiting on it end.
    site.reset();
  }

  // The flood of the page's own size, and one of twice the table's, which
  // keeps the table full and every place changing hands.
  const int table = static_cast<int>(server::HttpServerOptions{}.max_connections);
  const int flood_sizes[] = {kHalfOpenConnections, 2 * table};
  std::vector<PollRun> floods;
  for (const int connections : flood_sizes) {
    Load load;
    const std::string half_head = "GET /api/desktop/status HTTP/1.1\r\nHost: " + service.host();
    for (int i = 0; i < connections; ++i) load.add(service.port(), half_head);
    while (load.sent() < 2 * connections) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    floods.push_back(polls(service, count));
  }

  PollRun listing;
  {
    test_support::TempDir maps;
    make_map_folder(maps.path(), worlds);
    const storage::JsonValue chosen = {{"folder", maps.path().string()}};
    const auto saved = test_support::exchange(service.port(),
                                              service.post("/api/desktop/maps", chosen.dump()));
    if (saved.status != 200) {
      fmt::print(stderr, "the map folder was not chosen: {} {}\n", saved.status, saved.body);
      return 1;
    }
    Load load;
    for (int i = 0; i < kListingClients; ++i) {
      load.add(service.port(), service.get("/api/desktop/maps"));
    }
    while (load.sent() < 2 * kListingClients) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    listing = polls(service, count);
  }

  fmt::print("status poll, {} polls each, on a connection of its own\n", count);
  print_run("at rest:", rest, rest);
  print_run(fmt::format("{} clients stalled in their bodies and", kStalledClients), stalls, rest);
  fmt::print("  {} requests waiting on a stalled site\n", kSiteClients);
  for (std::size_t i = 0; i < floods.size(); ++i) {
    print_run(fmt::format("{} half-sent heads, opened again:", flood_sizes[i]), floods[i], rest);
  }
  fmt::print("  (the connection table holds {})\n", table);
  print_run(fmt::format("{} clients listing {} worlds:", kListingClients, worlds), listing, rest);
  return 0;
}
