/*
 * Sends requests through the HTTP client to local HTTPS servers and checks both ends: what the
 * caller gets back and what the server recorded. A result has two levels, which many tests rely
 * on: the call fails if no reply head arrived, while a fault after the head leaves the status
 * readable and puts the error in the body. Recording and throwing sinks watch the streamed form of
 * the same transfer. The client's remote port, as the server saw it, tells connections apart,
 * which is how reuse and separation are proved.
 */
#include "cloud/http_client.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>

#include "cloud/trust_store.hpp"
#include "support/fake_https_server.hpp"
#include "support/temp_dir.hpp"
#include "support/test_ca.hpp"

namespace {

using test_support::FakeHttpsServer;
using test_support::FakeReply;
using test_support::TestCa;
using ::testing::ElementsAre;

constexpr char kHost[] = "files.test";
const std::string kBase = std::string("https://") + kHost;

class HttpClientTest : public ::testing::Test {
 protected:
  // URLs keep the name kHost, so the certificate is checked against that name, while the
  // connection itself goes to the given server. The test CA has to be added, or the check would
  // fail.
  cloud::HttpAgentConfig routed_to(const FakeHttpsServer& to) const {
    return {.extra_ca_file = TestCa::shared().certificate_file(),
            .connect_to = {to.connect_to(kHost)}};
  }
  // Each call builds a new client with connections of its own; tests about reuse must hold on to
  // one client.
  cloud::HttpClient client(std::uint64_t seconds = 10) const {
    return cloud::http_agent_with_timeout(seconds, routed_to(server));
  }

  FakeHttpsServer server{{kHost}};
};

// Records what a streamed reply delivered, and in which order.
class RecordingSink final : public cloud::BodySink {
 public:
  // The answer is a success unless a test sets head_answer, and the head is logged even when it is
  // refused.
  Status on_head(const cloud::HttpHead& head) override {
    events.push_back("head " + std::to_string(head.status));
    return head_answer;
  }
  Status on_data(std::string_view bytes) override {
    // Runs of data are logged as one event, because the number of chunks depends on the network.
    // The order of head and data stays exact, and the bytes are all kept in body.
    if (events.empty() || events.back() != "data") events.push_back("data");
    body.append(bytes);
    return {};
  }

  Status head_answer;
  std::vector<std::string> events;
  std::string body;
};

TEST_F(HttpClientTest, HandsBackStatusHeadersAndBodyWithRepeatedHeadersInOrder) {
  FakeReply reply = FakeReply::json(200, R"({"a":1})");
  reply.headers.emplace_back("Set-Cookie", "first=1; Path=/");
  reply.headers.emplace_back("Set-Cookie", "second=2");
  server.serve("GET", "/data", reply);

  // The reply is registered for the path alone, so the query must not hinder the match, yet it has
  // to reach the server in the target.
  cloud::HttpRequest request = cloud::HttpRequest::get(kBase + "/data?x=1");
  request.headers = {{"Cookie", "cv_session="}, {"X-Extra", "yes"}};
  auto fetched = client().fetch(request, 1024);

  ASSERT_TRUE(fetched.has_value()) << fetched.error().whole();
  EXPECT_EQ(fetched->head.status, 200);
  ASSERT_TRUE(fetched->body.has_value());
  EXPECT_EQ(*fetched->body, R"({"a":1})");
  std::vector<std::string> cookies;
  for (const auto& header : fetched->head.headers) {
    if (header.name == "Set-Cookie") cookies.push_back(header.value);
  }
  EXPECT_THAT(cookies, ElementsAre("first=1; Path=/", "second=2"));
  // The lookup ignores letter case and gives the first of the repeated headers.
  EXPECT_EQ(*fetched->head.first_header("set-cookie"), "first=1; Path=/");

  const auto sent = server.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, "/data?x=1");
  EXPECT_EQ(sent[0].header("Cookie"), "cv_session=");
  EXPECT_EQ(sent[0].header("X-Extra"), "yes");
}

TEST_F(HttpClientTest, EveryStatusIsAReplyAndRedirectsAreNotFollowed) {
  server.serve("GET", "/elsewhere", FakeReply::json(200, "{}"));
  // Both full and relative redirect targets are tried, along with error statuses and an empty
  // body. None of them makes the call fail; the caller decides what a status means.
  const std::vector<FakeReply> replies = {
      FakeReply::redirect(301, kBase + "/elsewhere"), FakeReply::redirect(302, "/elsewhere"),
      FakeReply::redirect(307, "/elsewhere"),          FakeReply::json(401, R"({"e":1})"),
      FakeReply::json(404, ""),                        FakeReply::json(503, "down")};
  for (const auto& reply : replies) {
    server.serve("GET", "/thing", reply);
    auto fetched = client().fetch(cloud::HttpRequest::get(kBase + "/thing"), 1024);
    ASSERT_TRUE(fetched.has_value()) << reply.status << ": " << fetched.error().whole();
    EXPECT_EQ(fetched->head.status, reply.status);
    ASSERT_TRUE(fetched->body.has_value());
    EXPECT_EQ(*fetched->body, reply.body);
  }
  // The target would have answered with 200, so only the absence of a request proves that no
  // redirect was followed.
  EXPECT_TRUE(server.requests_to("/elsewhere").empty());
}

TEST_F(HttpClientTest, BodyLimitTakesExactlyTheLimitAndRefusesOneByteMore) {
  struct Case {
    std::size_t size;
    bool accepted;
  };
  // The limit is inclusive: 4096 bytes fit and 4097 do not. An empty body counts as a body of size
  // zero, not as a missing one.
  for (const Case& c : {Case{4096, true}, Case{4097, false}, Case{0, true}}) {
    server.serve("GET", "/sized", FakeReply::bytes(std::string(c.size, 'x'), "text/plain"));
    auto fetched = client().fetch(cloud::HttpRequest::get(kBase + "/sized"), 4096);
    // Going over the limit is a body failure, so the call still succeeds and the status can be
    // read.
    ASSERT_TRUE(fetched.has_value()) << fetched.error().whole();
    EXPECT_EQ(fetched->head.status, 200);
    EXPECT_EQ(fetched->body.has_value(), c.accepted) << c.size;
    if (c.accepted) {
      EXPECT_EQ(fetched->body->size(), c.size);
    }
  }
}

TEST_F(HttpClientTest, StreamsATrickledBodyAfterItsHead) {
  FakeReply reply = FakeReply::bytes(std::string(50'000, 'z'), "application/zip");
  // 50,000 bytes in pieces of 7,000 make eight pieces, the last of 1,000, so the sink has to join
  // data from several arrivals.
  reply.piece_bytes = 7'000;
  reply.piece_pause = std::chrono::milliseconds(5);
  server.serve("GET", "/archive.zip", reply);

  RecordingSink sink;
  auto streamed = client().stream(cloud::HttpRequest::get(kBase + "/archive.zip"), sink);

  ASSERT_TRUE(streamed.has_value()) << streamed.error().whole();
  EXPECT_TRUE(streamed->body.has_value());
  EXPECT_EQ(streamed->head.status, 200);
  EXPECT_THAT(sink.events, ElementsAre("head 200", "data"));
  EXPECT_EQ(sink.body, reply.body);
}

TEST_F(HttpClientTest, ASinkThatRefusesTheHeadStopsTheTransferWithItsError) {
  server.serve("GET", "/missing.zip", FakeReply::json(404, std::string(10'000, ' ')));
  RecordingSink sink;
  sink.head_answer = fail("not wanted");

  auto streamed = client().stream(cloud::HttpRequest::get(kBase + "/missing.zip"), sink);

  ASSERT_TRUE(streamed.has_value()) << streamed.error().whole();
  EXPECT_EQ(streamed->head.status, 404);
  // The sink's own error comes back in the body's place, with the status beside it, and no data
  // event follows the refused head.
  ASSERT_FALSE(streamed->body.has_value());
  EXPECT_EQ(streamed->body.error().whole(), "not wanted");
  EXPECT_THAT(sink.events, ElementsAre("head 404"));
}

// A sink that throws from inside a transfer, the way a progress callback might.
class ThrowingSink final : public cloud::BodySink {
 public:
  // With true the sink throws at the head; with false it accepts the head and throws at the first
  // data.
  explicit ThrowingSink(bool in_head) : in_head_(in_head) {}
  Status on_head(const cloud::HttpHead&) override {
    if (in_head_) throw std::runtime_error("head refused by throwing");
    return {};
  }
  Status on_data(std::string_view) override { throw std::runtime_error("data refused by throwing"); }

 private:
  bool in_head_;
};

TEST_F(HttpClientTest, AnExceptionOfTheSinkReachesTheCallerAndTheClientStaysUsable) {
  server.serve("GET", "/file", FakeReply::json(200, std::string(10'000, 'x')));
  // One client serves both broken transfers and the fetch after them, so anything left half done
  // by an exception would show in the last call. A new client each time would hide it.
  const auto agent = client();
  for (bool in_head : {true, false}) {
    ThrowingSink sink(in_head);
    // The exception has to arrive with its own type instead of being turned into an error result.
    EXPECT_THROW((void)agent.stream(cloud::HttpRequest::get(kBase + "/file"), sink),
                 std::runtime_error);
  }
  auto again = agent.fetch(cloud::HttpRequest::get(kBase + "/file"), 1 << 20);
  ASSERT_TRUE(again.has_value()) << again.error().whole();
  EXPECT_EQ(again->body.value().size(), 10'000u);
}

TEST_F(HttpClientTest, ASinkSeesTheHeadOfAnEmptyReply) {
  server.serve("GET", "/empty", FakeReply::json(204, ""));
  RecordingSink sink;
  auto streamed = client().stream(cloud::HttpRequest::get(kBase + "/empty"), sink);
  ASSERT_TRUE(streamed.has_value()) << streamed.error().whole();
  // A 204 reply has no body, so the head must be delivered without waiting for data, and no data
  // event may follow.
  EXPECT_THAT(sink.events, ElementsAre("head 204"));
}

TEST_F(HttpClientTest, ABodyCutShortIsABodyFailure) {
  FakeReply reply = FakeReply::bytes("12345", "text/plain");
  // Five bytes come where ten were promised. The five must not be handed over as if they were a
  // whole body.
  reply.declared_length = 10;
  server.serve("GET", "/cut", reply);
  auto fetched = client().fetch(cloud::HttpRequest::get(kBase + "/cut"), 1024);
  ASSERT_TRUE(fetched.has_value()) << fetched.error().whole();
  EXPECT_EQ(fetched->head.status, 200);
  EXPECT_FALSE(fetched->body.has_value());
}

TEST_F(HttpClientTest, BytesBeyondTheDeclaredLengthAreNotPartOfTheBody) {
  FakeReply reply = FakeReply::bytes("0123456789", "text/plain");
  // The length in the head decides: of ten bytes sent, the first four are the body.
  reply.declared_length = 4;
  server.serve("GET", "/long", reply);
  server.serve("GET", "/next", FakeReply::bytes("next", "text/plain"));
  // Both calls go through one client, so that the second can meet the connection that carried the
  // surplus bytes.
  const cloud::HttpClient shared = client();

  auto fetched = shared.fetch(cloud::HttpRequest::get(kBase + "/long"), 1024);
  ASSERT_TRUE(fetched.has_value()) << fetched.error().whole();
  ASSERT_TRUE(fetched->body.has_value()) << fetched->body.error().whole();
  EXPECT_EQ(*fetched->body, "0123");
  // The extra bytes may spoil the next call on that connection, but they
  // never become part of its reply.
  auto next = shared.fetch(cloud::HttpRequest::get(kBase + "/next"), 1024);
  // A failure of this call is accepted; only a reply that did arrive is checked.
  if (next.has_value() && next->body.has_value()) {
    EXPECT_EQ(*next->body, "next");
  }
}

TEST_F(HttpClientTest, TheTimeLimitEndsAStallBeforeOrAfterTheHead) {
  FakeReply silent;
  silent.stall = FakeReply::Stall::kBeforeHead;
  server.serve("GET", "/silent", silent);
  FakeReply hanging = FakeReply::bytes("part", "text/plain");
  hanging.stall = FakeReply::Stall::kInBody;
  server.serve("GET", "/hanging", hanging);

  // The limit is one second. Without a head there is nothing to return, so the whole call fails.
  auto before = client(1).fetch(cloud::HttpRequest::get(kBase + "/silent"), 1024);
  EXPECT_FALSE(before.has_value());

  auto after = client(1).fetch(cloud::HttpRequest::get(kBase + "/hanging"), 1024);
  // The head came before the stall, so the same limit now shows up as a body failure with status
  // 200.
  ASSERT_TRUE(after.has_value()) << after.error().whole();
  EXPECT_EQ(after->head.status, 200);
  EXPECT_FALSE(after->body.has_value());
}

TEST_F(HttpClientTest, RefusesServersItCannotVerify) {
  server.serve("GET", "/x", FakeReply::json(200, "{}"));
  FakeHttpsServer other_name({"other.test"});
  other_name.serve("GET", "/x", FakeReply::json(200, "{}"));
  struct Case {
    const char* what;
    cloud::HttpAgentConfig config;
  };
  // Each case breaks one half of the check. The first server has a certificate from the trusted CA
  // but for another name; the second has the right name but an issuer that is not trusted.
  const Case cases[] = {
      {"a certificate for another host",
       {.extra_ca_file = TestCa::shared().certificate_file(),
        .connect_to = {other_name.connect_to(kHost)}}},
      {"the test CA not trusted", {.extra_ca_file = {}, .connect_to = {server.connect_to(kHost)}}},
  };
  for (const Case& c : cases) {
    auto fetched =
        cloud::http_agent_with_timeout(10, c.config).fetch(cloud::HttpRequest::get(kBase + "/x"), 64);
    EXPECT_FALSE(fetched.has_value()) << c.what;
  }
  // Refusal has to come during the handshake: no request, and so no cookie or other header, may
  // reach a server that failed the check.
  EXPECT_TRUE(other_name.requests().empty());
  EXPECT_TRUE(server.requests().empty());
}

// Every connection of every client is checked against one store of the
// files, loaded once for the process: many clients on several threads cause
// one load, and the file is never read again, by libcurl neither. The checks
// themselves stay in force.
TEST_F(HttpClientTest, TheTrustStoreIsLoadedOnceForEveryConnection) {
  server.serve("GET", "/x", FakeReply::json(200, "{}"));
  test_support::TempDir dir;
  // A file of its own, so that no earlier test loaded a store of it.
  const auto ca_file = dir / "ca.pem";
  test_support::write_file(ca_file, test_support::read_file(TestCa::shared().certificate_file()));
  const cloud::HttpAgentConfig config{.extra_ca_file = ca_file,
                                      .connect_to = {server.connect_to(kHost)}};
  auto fetch_with = [](const cloud::HttpAgentConfig& with) {
    return cloud::http_agent_with_timeout(10, with).fetch(cloud::HttpRequest::get(kBase + "/x"),
                                                          64);
  };

  // The counter covers the whole process and earlier tests may have raised it, so only the
  // difference is compared.
  const std::uint64_t before = cloud::trust_store_loads();
  std::vector<std::thread> threads;
  std::atomic<int> fetched{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      // Each fetch builds its own client. Four threads with three rounds give 12 clients, some of
      // them asking for the store at the same moment.
      for (int i = 0; i < 3; ++i) fetched += fetch_with(config).has_value() ? 1 : 0;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(fetched.load(), 12);
  std::set<int> connections;
  for (const auto& request : server.requests()) connections.insert(request.remote_port);
  // Twelve different ports mean twelve connections, so the single load below is not just the
  // result of one connection being reused.
  EXPECT_EQ(connections.size(), 12u);
  EXPECT_EQ(cloud::trust_store_loads() - before, 1u);

  // The file no longer holds a certificate, so a new client can succeed only with the store
  // already in memory.
  test_support::write_file(ca_file, "no certificate any more");
  auto after_change = fetch_with(config);
  EXPECT_TRUE(after_change.has_value()) << after_change.error().whole();
  EXPECT_EQ(cloud::trust_store_loads() - before, 1u);

  // The system's store alone does not hold the test CA.
  EXPECT_FALSE(fetch_with({.extra_ca_file = {}, .connect_to = {server.connect_to(kHost)}}));
  // A CA file that cannot be loaded fails the call and is not kept.
  test_support::write_file(dir / "broken.pem", "-----BEGIN CERTIFICATE-----\nAAAA\n");
  const cloud::HttpAgentConfig broken{.extra_ca_file = dir / "broken.pem",
                                      .connect_to = {server.connect_to(kHost)}};
  // The second attempt shows that the failure repeats with the same text and does not leave a
  // broken store to be used.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto refused = fetch_with(broken);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().outermost(),
              "Не удалось загрузить сертификаты центров сертификации из " +
                  (dir / "broken.pem").string());
  }
  test_support::write_file(dir / "broken.pem",
                           test_support::read_file(TestCa::shared().certificate_file()));
  // Same path, now with a good file: it loads because the earlier failure was not remembered.
  EXPECT_TRUE(fetch_with(broken));
  // The 12 threaded fetches, the one after the change and this last one make 14; the calls refused
  // for their certificates sent nothing.
  EXPECT_EQ(server.requests().size(), 14u);
}

TEST_F(HttpClientTest, ANoConnectionIsTheCallsFailure) {
  std::string closed_port_route;
  {
    // The route is copied out before the block ends and destroys the server, which leaves a port
    // where nothing listens.
    FakeHttpsServer gone({kHost});
    closed_port_route = gone.connect_to(kHost);
  }
  auto fetched = cloud::http_agent_with_timeout(
                     10, {.extra_ca_file = TestCa::shared().certificate_file(),
                          .connect_to = {closed_port_route}})
                     .fetch(cloud::HttpRequest::get(kBase + "/x"), 64);
  EXPECT_FALSE(fetched.has_value());
}

TEST_F(HttpClientTest, OneClientAndItsCopiesReuseTheirConnection) {
  server.serve("GET", "/a", FakeReply::json(200, "{}"));
  const cloud::HttpClient first = client();
  const cloud::HttpClient copy = first;
  // The copy is used between two calls of the original, so equal ports show that the two share one
  // connection and do not merely keep one each.
  for (const cloud::HttpClient* agent : {&first, &copy, &first}) {
    auto fetched = agent->fetch(cloud::HttpRequest::get(kBase + "/a"), 64);
    ASSERT_TRUE(fetched.has_value()) << fetched.error().whole();
  }
  const auto sent = server.requests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].remote_port, sent[1].remote_port);
  EXPECT_EQ(sent[1].remote_port, sent[2].remote_port);

  auto separate = client().fetch(cloud::HttpRequest::get(kBase + "/a"), 64);
  ASSERT_TRUE(separate.has_value());
  // A client built separately shares nothing with the first and has to open its own connection.
  EXPECT_NE(server.requests().back().remote_port, sent[0].remote_port);
}

TEST_F(HttpClientTest, OneClientServesSeveralThreadsAtOnce) {
  // The reply repeats the request's target, so an answer delivered to the wrong thread can be
  // recognised by its number.
  server.serve("GET", "/n", [](const test_support::RecordedRequest& request) {
    return FakeReply::bytes(request.target, "text/plain");
  });
  const cloud::HttpClient shared = client();
  // The vector has its full size before the threads start and each thread writes only its own
  // element, so no lock is needed.
  std::vector<std::string> bodies(8);
  std::vector<std::thread> workers;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    workers.emplace_back([&, i] {
      for (int round = 0; round < 5; ++round) {
        auto fetched =
            shared.fetch(cloud::HttpRequest::get(kBase + "/n?" + std::to_string(i)), 64);
        // Failed fetches are skipped here without a message; they leave the text too short, which
        // the comparison after the joins reports.
        if (fetched && fetched->body) bodies[i] += *fetched->body + ";";
      }
    });
  }
  for (auto& worker : workers) worker.join();
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    // Thread 3, for example, must end with "/n?3;" five times over, once per round.
    const std::string one = "/n?" + std::to_string(i) + ";";
    EXPECT_EQ(bodies[i], one + one + one + one + one);
  }
}

TEST_F(HttpClientTest, PostsJsonWithItsContentType) {
  server.serve("POST", "/api/login", FakeReply::json(200, "{}"));
  auto request = cloud::HttpRequest::post_json(kBase + "/api/login",
                                               storage::JsonValue{{"login", "ая"}, {"b", 1}});
  // Building the request can fail by itself, so it is checked before the headers are added to it.
  ASSERT_TRUE(request.has_value());
  request->headers.push_back({"Origin", kBase});
  auto fetched = client().fetch(*request, 1024);
  ASSERT_TRUE(fetched.has_value()) << fetched.error().whole();

  const auto sent = server.requests_to("/api/login");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  // Keys are written in sorted order, so "b" comes before "login" although it was given second,
  // and the Cyrillic text goes out as plain UTF-8, not as escapes.
  EXPECT_EQ(sent[0].body, R"({"b":1,"login":"ая"})");
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(sent[0].header("Origin"), kBase);
  // libcurl can add "Expect: 100-continue" to a request with a body and then wait for the server's
  // consent; the client must not send it.
  EXPECT_EQ(sent[0].header("Expect"), std::nullopt);
}

TEST_F(HttpClientTest, RefusesHeadersThatWouldSplitTheRequest) {
  // A line break in a value would start a new header line, with CR LF or with LF alone. A colon
  // inside a name would move the point where the value begins, and an empty name makes no valid
  // header.
  const cloud::HttpHeader bad_headers[] = {
      {"Cookie", "a=1\r\nX-Injected: 1"}, {"Cookie", "a\n"}, {"Bad:Name", "x"}, {"", "x"}};
  for (const auto& header : bad_headers) {
    cloud::HttpRequest request = cloud::HttpRequest::get(kBase + "/x");
    request.headers = {header};
    EXPECT_FALSE(client().fetch(request, 64).has_value()) << header.name << header.value;
  }
  // The refusal comes before anything is sent, so the server has no request at all, not even one
  // without the bad header.
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
