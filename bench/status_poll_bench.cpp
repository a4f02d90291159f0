// The page's status poll against the real local service, first at rest and
// then while ten clients stall in their request bodies and the site stalls
// every catalog request and sign-in sent to it. Prints the poll's p50 and p99
// in both runs and their ratio.
//
//   status_poll_bench [--polls N]   (N polls in each run; 400 by default)

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/routes/request_loop.hpp"
#include "server/state/app_state.hpp"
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

  // One status poll on a connection of its own, in milliseconds.
  double poll() const {
    const auto start = Clock::now();
    const auto reply = test_support::exchange(
        port_,
        request_text("GET", "/api/desktop/status", {{"Host", host()}, {"X-Corvantis", token()}}));
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (reply.status != 200) {
      fmt::print(stderr, "a status poll failed with {}\n", reply.status);
      std::exit(1);
    }
    return ms;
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

// Clients that send a request again as soon as the last one was answered,
// until stopped.
class Load {
 public:
  void add(std::uint16_t port, std::string sent) {
    threads_.emplace_back([this, port, sent = std::move(sent)] {
      while (!stopping_) {
        RawConnection connection(port);
        connection.send(sent);
        ++sent_;
        (void)connection.read_response();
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

std::vector<double> polls(const Service& service, int count) {
  std::vector<double> samples;
  for (int i = 0; i < count; ++i) samples.push_back(service.poll());
  return samples;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 400;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--polls") count = std::max(1, std::atoi(argv[i + 1]));
  }

  auto site = std::make_unique<test_support::FakeSite>();
  test_support::FakeReply stalled;
  stalled.stall = test_support::FakeReply::Stall::kBeforeHead;
  site->server().serve("GET", "/api/maps", stalled);
  site->server().serve("POST", "/api/login", stalled);
  Service service(*site);

  (void)polls(service, std::min(count, 20));  // warms the connections and caches up
  const Percentiles rest = percentiles(polls(service, count));

  Percentiles loaded;
  {
    Load load;
    const std::string settings = service.post("/api/desktop/settings", R"({"memory":2048})");
    for (int i = 0; i < kStalledClients; ++i) {
      load.add(service.port(), settings.substr(0, settings.size() - 3));
    }
    for (int i = 0; i < kSiteClients; ++i) {
      load.add(service.port(),
               i % 2 == 0
                   ? request_text("GET", "/api/desktop/catalog",
                                  {{"Host", service.host()}, {"X-Corvantis", service.token()}})
                   : service.post("/api/login", R"({"nickname":"Steve_07","password":"x"})"));
    }
    while (load.sent() < kStalledClients + kSiteClients || site->requests_to("/api/maps").empty() ||
           site->requests_to("/api/login").empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    loaded = percentiles(polls(service, count));
    load.stop();
    // The site lets its stalled replies go, so the clients waiting on it end.
    site.reset();
  }

  fmt::print("status poll, {} polls each, on a connection of its own\n", count);
  fmt::print("  at rest:                                  p50 {:8.3f} ms   p99 {:8.3f} ms\n",
             rest.p50_ms, rest.p99_ms);
  fmt::print("  {} clients stalled in their bodies and\n", kStalledClients);
  fmt::print("  {} requests waiting on a stalled site:    p50 {:8.3f} ms   p99 {:8.3f} ms\n",
             kSiteClients, loaded.p50_ms, loaded.p99_ms);
  fmt::print("  under load / at rest:                     p50 {:8.2f}x     p99 {:8.2f}x\n",
             loaded.p50_ms / rest.p50_ms, loaded.p99_ms / rest.p99_ms);
  return 0;
}
