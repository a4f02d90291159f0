#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/fake_request.hpp"
#include "server/local_service.hpp"
#include "server/routes/request_loop.hpp"
#include "storage/json.hpp"
#include "support/fake_site.hpp"

namespace {

using server::RequestLane;
using server_test::LocalService;
using server_test::ServiceOptions;
using test_support::RawConnection;
using test_support::RawResponse;

// Handlers of the fake site wait here until the test opens it.
class Gate {
 public:
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// A stalled client is given ten minutes: were anything to wait for one, the
// test's own half-minute wait for a reply would give up first.
server::HttpServerOptions patient() {
  server::HttpServerOptions options;
  options.io_timeout = std::chrono::minutes(10);
  return options;
}

std::uint64_t memory_of(const RawResponse& status) {
  auto body = storage::parse_json(status.body);
  if (!body) return 0;
  return (*body)["settings"]["memory"].get<std::uint64_t>();
}

// Waits up to half a minute until the fake site has received a request to `path`.
bool site_received(const test_support::FakeSite& site, std::string_view path) {
  for (int attempt = 0; attempt < 600; ++attempt) {
    if (!site.requests_to(path).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(RequestLanes, ALaneIsChosenByMethodAndPath) {
  test_support::FakeSite site;
  LocalService with_site(ServiceOptions{}.with_site(site.client()));
  LocalService without_site;
  struct Case {
    const char* method;
    const char* target;
    RequestLane with_site;
    RequestLane without_site;
  };
  const Case cases[] = {
      {"GET", "/api/desktop/status", RequestLane::local, RequestLane::local},
      {"GET", "/api/desktop/status?x=1", RequestLane::local, RequestLane::local},
      {"GET", "/launcher", RequestLane::local, RequestLane::local},
      {"GET", "/app.js", RequestLane::local, RequestLane::local},
      {"GET", "/api/desktop/maps", RequestLane::waiting, RequestLane::waiting},
      {"POST", "/api/desktop/maps", RequestLane::ordered, RequestLane::ordered},
      {"GET", "/api/session", RequestLane::waiting, RequestLane::local},
      {"GET", "/api/desktop/catalog", RequestLane::waiting, RequestLane::waiting},
      {"GET", "/api/desktop/profile?t=1", RequestLane::waiting, RequestLane::waiting},
      {"GET", "/api/desktop/profile/skin", RequestLane::waiting, RequestLane::waiting},
      {"GET", "/api/desktop/profile/cape", RequestLane::waiting, RequestLane::waiting},
      {"POST", "/api/desktop/settings", RequestLane::ordered, RequestLane::ordered},
      {"POST", "/api/login", RequestLane::ordered, RequestLane::ordered},
      {"POST", "/api/desktop/catalog", RequestLane::ordered, RequestLane::ordered},
      {"POST", "/nowhere", RequestLane::ordered, RequestLane::ordered},
      {"PUT", "/api/desktop/catalog", RequestLane::local, RequestLane::local},
  };
  for (const auto& c : cases) {
    server_test::FakeRequest request;
    request.method_text = c.method;
    request.target_text = c.target;
    EXPECT_EQ(server::lane_of(with_site.state(), request), c.with_site) << c.method << c.target;
    EXPECT_EQ(server::lane_of(without_site.state(), request), c.without_site)
        << c.method << c.target;
  }
}

// Ten clients send a settings change but hold back the end of its body. The
// status poll and the page files are answered meanwhile; each change is
// applied once its body is complete, in the order the bodies completed.
TEST(RequestLanes, ClientsThatStallInTheirBodiesHoldUpNeitherTheStatusNorThePage) {
  LocalService service(ServiceOptions{}.with_http(patient()));
  std::vector<std::unique_ptr<RawConnection>> stalled;
  std::vector<std::string> rests;
  for (int client = 0; client < 10; ++client) {
    const std::string body = R"({"memory":)" + std::to_string(1024 + 256 * client) + "}";
    const std::string text = service.desktop_post_text("/api/desktop/settings", body);
    stalled.push_back(std::make_unique<RawConnection>(service.port()));
    stalled.back()->send(text.substr(0, text.size() - 3));
    rests.push_back(text.substr(text.size() - 3));
  }

  const RawResponse status = service.desktop_get("/api/desktop/status");
  EXPECT_EQ(status.status, 200);
  EXPECT_EQ(memory_of(status), 4096u) << "no change was applied before its body was complete";
  EXPECT_EQ(service.get("/launcher").status, 200);
  EXPECT_EQ(service.get("/app.js").status, 200);

  // Completed from the last to the first: the first client's change is the last one applied.
  for (int client = 9; client >= 0; --client) {
    stalled[client]->send(rests[client]);
    const auto reply = stalled[client]->read_response();
    ASSERT_TRUE(reply) << client;
    EXPECT_EQ(reply->status, 200) << reply->body;
  }
  EXPECT_EQ(memory_of(service.desktop_get("/api/desktop/status")), 1024u);
}

// While the site holds a catalog request and a sign-in, the status and the
// page files are answered; a settings change sent after the sign-in waits for
// it, as every state-changing route runs one at a time in the order received.
TEST(RequestLanes, ASiteThatStallsHoldsUpOnlyWhatWaitsOnItAndWhatCameAfterIt) {
  test_support::FakeSite site;
  Gate gate;
  site.server().serve("GET", "/api/maps", [&gate](const test_support::RecordedRequest&) {
    gate.wait();
    return test_support::FakeReply::json(200, R"({"maps":[]})");
  });
  site.server().serve("POST", "/api/login", [&gate](const test_support::RecordedRequest&) {
    gate.wait();
    return test_support::FakeReply::json(200, R"({"nickname":"Steve_07"})");
  });
  LocalService service(ServiceOptions{}.with_site(site.client()).with_http(patient()));

  RawConnection catalog(service.port());
  catalog.send(test_support::request_text(
      "GET", "/api/desktop/catalog",
      {{"Host", service.host()}, {"X-Corvantis", service.desktop_token()}}));
  RawConnection sign_in(service.port());
  sign_in.send(service.post_text("/api/login", R"({"nickname":"Steve_07","password":"x"})"));
  ASSERT_TRUE(site_received(site, "/api/maps"));
  ASSERT_TRUE(site_received(site, "/api/login"));
  RawConnection settings(service.port());
  settings.send(service.desktop_post_text("/api/desktop/settings", R"({"memory":2048})"));

  const RawResponse status = service.desktop_get("/api/desktop/status");
  EXPECT_EQ(status.status, 200);
  EXPECT_EQ(memory_of(status), 4096u) << "the change ran before the sign-in ahead of it ended";
  EXPECT_EQ(service.get("/launcher").status, 200);

  gate.open();
  const auto catalog_reply = catalog.read_response();
  const auto sign_in_reply = sign_in.read_response();
  const auto settings_reply = settings.read_response();
  ASSERT_TRUE(catalog_reply && sign_in_reply && settings_reply);
  EXPECT_EQ(catalog_reply->body, R"({"maps":[]})");
  EXPECT_EQ(sign_in_reply->body, R"({"nickname":"Steve_07"})");
  EXPECT_EQ(settings_reply->status, 200) << settings_reply->body;
  EXPECT_EQ(memory_of(service.desktop_get("/api/desktop/status")), 2048u);
}

// A settings change whose body stalls past the read timeout is answered 400
// with the read error, like a body that ends early.
TEST(RequestLanes, ABodyThatStallsIsAnsweredWithTheReadError) {
  server::HttpServerOptions quick;
  quick.io_timeout = std::chrono::milliseconds(200);
  LocalService service(ServiceOptions{}.with_http(quick));
  const std::string text = service.desktop_post_text("/api/desktop/settings", R"({"memory":2048})");
  RawConnection stalled(service.port());
  stalled.send(text.substr(0, text.size() - 3));
  const auto reply = stalled.read_response();
  ASSERT_TRUE(reply) << "the stalled request got no answer";
  EXPECT_EQ(reply->status, 400);
  EXPECT_EQ(reply->body, R"({"error":"The socket was closed due to a timeout"})");
  EXPECT_EQ(reply->header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(memory_of(service.desktop_get("/api/desktop/status")), 4096u);
}

}  // namespace
