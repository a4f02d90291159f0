/*
 * Covers building a SiteClient from a SiteConfig and the choice it makes between its configured
 * origin and its fallback. The origin is checked when the client is built; the choice is made
 * later, by a probe of /health when the effective origin is first needed. From then on the client
 * keeps the result, so tests that need a different outcome build a new client. Requests made
 * through cloud::site_request follow that choice, and the tests tell which server was reached from
 * the requests each one recorded.
 */
#include "cloud/site_client.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "cloud/site_request.hpp"
#include "fake_site.hpp"

namespace {

using cloud_test::FakeSite;
using cloud_test::kFallback;
using cloud_test::kOrigin;
using test_support::FakeReply;

TEST(SiteConfig, ChecksAndTrimsTheConfiguredOrigin) {
  constexpr char kHttps[] = "Адрес сайта должен использовать HTTPS.";
  constexpr char kNoPath[] = "Ожидался адрес сайта без пути.";
  struct Case {
    const char* origin;
    const char* result;  // the stored origin, or the error
    bool ok;
  };
  const Case cases[] = {
      {"https://site.example", "https://site.example", true},
      {"https://site.example///", "https://site.example", true},
      {"https://site.example:8443/", "https://site.example:8443", true},
      {"https://203.0.113.7", "https://203.0.113.7", true},
      {"http://site.example", kHttps, false},
      {"HTTPS://site.example", kHttps, false},
      {"", kHttps, false},
      {"///", kHttps, false},
      {"https:///", kHttps, false},
      {"https://", kHttps, false},  // the final "/" characters go first
      {"https://site.example/api", kNoPath, false},
      {"https://site.example?x=1", kNoPath, false},
      {"https://site.example#top", kNoPath, false},
      {"https://user@site.example", kNoPath, false},
      {"https://site example", kNoPath, false},
      {"https://сайт.example", kNoPath, false},
      {"https://site.example\t", kNoPath, false},
  };
  for (const Case& c : cases) {
    cloud::SiteConfig config;
    // Only the origin is replaced; the other settings keep their defaults.
    config.origin = c.origin;
    auto client = cloud::site_config_new(config);
    if (c.ok) {
      ASSERT_TRUE(client.has_value()) << c.origin << ": " << client.error().whole();
      EXPECT_EQ(client->origin(), c.result);
    } else {
      ASSERT_FALSE(client.has_value()) << c.origin;
      EXPECT_EQ(client.error().whole(), c.result) << c.origin;
    }
  }
}

TEST(SiteConfig, TheBuiltInOriginsMakeAClientWithItsTimeLimits) {
  auto client = cloud::site_config_new();
  ASSERT_TRUE(client.has_value()) << client.error().whole();
  EXPECT_EQ(client->fallback_origin(), kFallback);
  EXPECT_TRUE(client->origin().starts_with("https://"));
  // Seconds: short calls get 12, downloads an hour, and the probe 4.
  EXPECT_EQ(client->api_agent().timeout_seconds(), 12u);
  EXPECT_EQ(client->download_agent().timeout_seconds(), 3600u);
  EXPECT_EQ(client->probe_timeout_seconds(), 4u);
  EXPECT_TRUE(client->http_config().extra_ca_file.empty());
  // Tests use connect_to to lead host names to local servers, so the defaults must have no such
  // entry.
  EXPECT_TRUE(client->http_config().connect_to.empty());
}

TEST(SiteOriginProbe, OnlyAnExactHealthyReplyKeepsTheConfiguredOrigin) {
  // JSON allows trailing spaces, so padding changes the size without changing the meaning:
  // padded(4096) is the 15-byte object and 4081 spaces.
  auto padded = [](std::size_t size) {
    std::string body = R"({"status":"ok"})";
    body.resize(size, ' ');
    return body;
  };
  FakeReply stalled;
  // No reply head arrives, so the probe has to give up by itself before the fallback can be
  // chosen.
  stalled.stall = FakeReply::Stall::kBeforeHead;
  struct Case {
    const char* what;
    FakeReply health;
    const std::string& chosen;
  };
  // Keeping the configured origin takes status 200, at most 4096 bytes, and an object whose status
  // is exactly the string ok. The 500 row has the right body and the capitals row the right
  // status, and either fault alone selects the fallback.
  const Case cases[] = {
      {"ok", FakeReply::json(200, R"({"status":"ok"})"), kOrigin},
      {"ok among other members", FakeReply::json(200, R"({"db":1,"status":"ok"})"), kOrigin},
      {"4096 bytes", FakeReply::json(200, padded(4096)), kOrigin},
      {"4097 bytes", FakeReply::json(200, padded(4097)), kFallback},
      {"OK in capitals", FakeReply::json(200, R"({"status":"OK"})"), kFallback},
      {"204", FakeReply::json(204, ""), kFallback},
      {"500 with ok", FakeReply::json(500, R"({"status":"ok"})"), kFallback},
      {"302", FakeReply::redirect(302, "/health2"), kFallback},
      {"not JSON", FakeReply::json(200, "ok"), kFallback},
      {"an array", FakeReply::json(200, R"(["ok"])"), kFallback},
      {"status not a string", FakeReply::json(200, R"({"status":true})"), kFallback},
      {"a stall", stalled, kFallback},
  };
  for (const Case& c : cases) {
    // A fresh site and client for each row, as a client that has chosen does not probe again.
    FakeSite fake;
    fake.site.serve("GET", "/health", c.health);
    auto client = cloud::site_config_new(fake.config());
    ASSERT_TRUE(client.has_value());
    EXPECT_EQ(client->effective_origin(), c.chosen) << c.what;
    const auto probes = fake.site.requests_to("/health");
    // One request even where the reply was bad, so a failed probe is not repeated.
    ASSERT_EQ(probes.size(), 1u) << c.what;
    EXPECT_EQ(probes[0].header("Cookie"), std::nullopt);
  }
}

TEST(SiteOriginProbe, ItsChoiceHoldsForTheWholeRun) {
  FakeSite fake;
  fake.site.serve("GET", "/health", FakeReply::json(503, "{}"));
  fake.fallback.serve("GET", "/api/x", FakeReply::json(200, "{}"));
  auto client = cloud::site_config_new(fake.config());
  ASSERT_TRUE(client.has_value());

  EXPECT_EQ(client->effective_origin(), kFallback);
  // The site recovers after the choice was made, which must not move the client back.
  fake.site.serve("GET", "/health", FakeReply::json(200, R"({"status":"ok"})"));
  EXPECT_EQ(client->effective_origin(), kFallback);
  // The fallback is reached with the same certificate checks, by its own name.
  auto reply = cloud::site_request(*client, "/api/x", "", std::nullopt);
  ASSERT_TRUE(reply.has_value()) << reply.error().whole();
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(fake.site.requests_to("/health").size(), 1u);
  EXPECT_EQ(fake.fallback.requests_to("/api/x").size(), 1u);
  // After the switch the configured origin has seen its single probe and nothing of the real
  // request.
  EXPECT_TRUE(fake.site.requests_to("/api/x").empty());
}

TEST(SiteOriginProbe, ConcurrentFirstCallersShareOneProbe) {
  FakeSite fake;
  FakeReply slow = FakeReply::json(200, R"({"status":"ok"})");
  // Small pieces with pauses keep the probe running for a while, so that the other threads can
  // arrive before it has an answer.
  slow.piece_bytes = 4;
  slow.piece_pause = std::chrono::milliseconds(20);
  fake.site.serve("GET", "/health", slow);
  auto client = cloud::site_config_new(fake.config());
  ASSERT_TRUE(client.has_value());

  // Sized in advance: each thread writes to its own element, and growing the vector would leave
  // those references dangling.
  std::vector<std::string> seen(8);
  std::vector<std::thread> callers;
  for (auto& origin : seen) {
    // The capture refers to the element itself, not to the loop variable, so it stays valid after
    // the iteration ends.
    callers.emplace_back([&] { origin = client->effective_origin(); });
  }
  // The results may be read only after the joins, which order the threads' writes before the
  // reads.
  for (auto& caller : callers) caller.join();
  for (const auto& origin : seen) EXPECT_EQ(origin, kOrigin);
  EXPECT_EQ(fake.site.requests_to("/health").size(), 1u);
}

TEST(SiteOriginProbe, AFallbackThatCannotBeVerifiedIsNotUsed) {
  FakeSite fake;
  // Serves /api/x under another host's name, so a client that skipped the name check would get a
  // good reply.
  test_support::FakeHttpsServer impostor({"another.example"});
  impostor.serve("GET", "/api/x", FakeReply::json(200, "{}"));
  cloud::SiteConfig config = fake.config();
  const auto site = cloud_test::host_of(kOrigin);
  const auto fallback = cloud_test::host_of(kFallback);
  // Assigning replaces the whole list, so the entry for the site has to be given again beside the
  // one that leads the fallback's host to the impostor. No healthy /health reply is set up, which
  // sends the client to that fallback.
  config.http.connect_to = {fake.site.connect_to(site.host, site.port),
                            impostor.connect_to(fallback.host, fallback.port)};
  auto client = cloud::site_config_new(config);
  ASSERT_TRUE(client.has_value());

  auto reply = cloud::site_request(*client, "/api/x", "", std::nullopt);
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error().outermost(), "Сайт лаунчера недоступен.");
  // The connection is dropped before a request goes out, so the path and the cookie do not reach
  // the wrong server.
  EXPECT_TRUE(impostor.requests().empty());
}

}  // namespace
