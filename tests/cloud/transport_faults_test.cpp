// The texts a player reads when the site misbehaves, whole chain included:
// the launcher's own text, where its step has one, over the client's.

#include <gtest/gtest.h>

#include <string>

#include "cloud/archive_download.hpp"
#include "cloud/fake_site.hpp"
#include "cloud/site_request.hpp"
#include "platform/digest.hpp"
#include "support/temp_dir.hpp"

namespace {

using test_support::FakeHttpsServer;
using test_support::FakeReply;

// The host players would see. `connect_to` sends connections for it to a local fake server, so the
// texts name this host and not the local address.
const std::string kHost = cloud_test::host_of(cloud_test::kOrigin).host;
// Kept short because each stalled case has to wait the whole limit out before it fails.
constexpr std::uint64_t kLimitSeconds = 2;

enum class Via { kSiteCall, kArchiveDownload };
// Where the connection to the site's host lands.
enum class Route { kSite, kUntrustedCa, kOtherHostsCertificate, kClosedPort };

FakeReply hanging_up() {
  FakeReply reply;
  reply.hang_up = true;
  return reply;
}

// Sends `where` to the server to choose the point of the stall: before the head, or within the
// body after the reply has begun.
FakeReply stalled(FakeReply::Stall where) {
  FakeReply reply = FakeReply::bytes("part", "application/zip");
  reply.stall = where;
  return reply;
}

// Promises more bytes than it sends: for 1933 the declared length is 6933 against a body of 5000.
// With 0 the reply is complete, which suits the cases where the connection must fail before any
// reply matters.
FakeReply cut_short_by(std::size_t missing) {
  FakeReply reply = FakeReply::bytes(std::string(5000, 'z'), "application/zip");
  reply.declared_length = 5000 + missing;
  return reply;
}

struct Case {
  const char* fault;
  Via via;
  Route route;
  FakeReply reply;
  std::string chain;
};

class TransportFaults : public ::testing::Test {
 protected:
  // The site client's calls and the archive download's agent have the same
  // short time limit.
  cloud::SiteClient site_client() {
    // Only the API time limit differs from the fake site's usual configuration. The health reply
    // lets the probe succeed, so the failure under test comes from the call itself.
    cloud::SiteConfig config = fake.config();
    config.api_timeout_seconds = kLimitSeconds;
    fake.site.serve("GET", "/health", FakeReply::json(200, R"({"status":"ok"})"));
    return cloud::site_config_new(config).value();
  }

  // Each route changes one thing about a working connection. `kUntrustedCa` reaches the right
  // server but leaves out the test authority; `kOtherHostsCertificate` trusts that authority but
  // reaches the server made for `other.example`. Swapping the two would change which certificate
  // text comes out.
  cloud::HttpAgentConfig routed(Route route) const {
    const auto site_host = cloud_test::host_of(cloud_test::kOrigin);
    const auto ca = test_support::TestCa::shared().certificate_file();
    switch (route) {
      case Route::kSite:
        return {.extra_ca_file = ca, .connect_to = {fake.site.connect_to(kHost, site_host.port)}};
      case Route::kUntrustedCa:
        return {.extra_ca_file = {}, .connect_to = {fake.site.connect_to(kHost, site_host.port)}};
      case Route::kOtherHostsCertificate:
        return {.extra_ca_file = ca, .connect_to = {other_name.connect_to(kHost, site_host.port)}};
      case Route::kClosedPort:
        break;
    }
    std::string closed;
    {
      // The server lives only to obtain a port. It is destroyed at the end of the block, so by the
      // time `closed` is used nothing listens there and the connection is refused.
      FakeHttpsServer gone({kHost});
      closed = gone.connect_to(kHost, site_host.port);
    }
    return {.extra_ca_file = ca, .connect_to = {closed}};
  }

  std::string failure_of(const Case& c) {
    // The route is not consulted on this path, so a case with `kSiteCall` has to use `kSite`.
    if (c.via == Via::kSiteCall) {
      fake.site.serve("GET", "/api/session", c.reply);
      auto reply = cloud::site_request(site_client(), "/api/session", "", std::nullopt);
      return reply ? "no failure" : reply.error().whole();
    }
    const std::string body = c.reply.body;
    // The digest is that of the body actually sent, and it forms the archive's path, so the
    // request finds the prepared reply and a complete archive would pass the digest check.
    const std::string digest = platform::hex_digest(platform::DigestKind::sha256, body);
    fake.site.serve("GET", "/packs/" + digest + ".zip", c.reply);
    // The other server offers the same archive, so that route can fail only because of the
    // certificate, not because the file is absent.
    other_name.serve("GET", "/packs/" + digest + ".zip", c.reply);
    const cloud::HttpClient agent = cloud::http_agent_with_timeout(kLimitSeconds, routed(c.route));
    test_support::TempDir root;
    // The expected size follows the declared length where there is one, 6933 for the cut archive.
    // Otherwise it is one more than the body: 5 for the stalled `part`, and 1 for a hang-up with
    // no body, so it is never zero.
    auto archive = cloud::download_checked_archive(
        {agent, cloud_test::kOrigin, digest, c.reply.declared_length.value_or(body.size() + 1)},
        root.path(), [](const cloud::DownloadProgress&) {});
    return archive ? "no failure" : archive.error().whole();
  }

  cloud_test::FakeSite fake;
  FakeHttpsServer other_name{{"other.example"}};
};

TEST_F(TransportFaults, ThePlayerReadsEveryTransportFailureInRussian) {
  const std::string limit = std::to_string(kLimitSeconds);
  // Levels of the chain are joined with `: `, and the outer text keeps its own full stop, hence
  // the `.: `.
  const std::string site_down = "Сайт лаунчера недоступен.: ";
  const std::string no_archive = "Не удалось загрузить сборку с сайта.: ";
  // Archive failures before any reply carry the launcher's text in front; a stall or cut within
  // the archive shows the client's text alone. The oversized reply is 65537 spaces, one byte over
  // the limit, and gets a different outer text from the other site calls.
  const Case cases[] = {
      {"the connection closed without a reply", Via::kSiteCall, Route::kSite, hanging_up(),
       site_down + "Сервер " + kHost + " закрыл соединение, ничего не ответив."},
      {"the connection closed before an archive", Via::kArchiveDownload, Route::kSite,
       hanging_up(), no_archive + "Сервер " + kHost + " закрыл соединение, ничего не ответив."},
      {"a stall past the limit before the reply", Via::kSiteCall, Route::kSite,
       stalled(FakeReply::Stall::kBeforeHead),
       site_down + "Сервер " + kHost + " не успел передать ответ за " + limit + " с."},
      {"a stall past the limit in the archive", Via::kArchiveDownload, Route::kSite,
       stalled(FakeReply::Stall::kInBody),
       "Сервер " + kHost + " не успел передать ответ за " + limit + " с."},
      {"an archive cut short", Via::kArchiveDownload, Route::kSite, cut_short_by(1933),
       "Ответ сервера " + kHost + " оборвался: не хватает 1933 байт."},
      {"a reply larger than the site's limit", Via::kSiteCall, Route::kSite,
       FakeReply::json(200, std::string(65537, ' ')),
       "Некорректный ответ сайта.: Ответ сервера " + kHost + " больше допустимых 65536 байт."},
      {"a certificate of an unknown authority", Via::kArchiveDownload, Route::kUntrustedCa,
       cut_short_by(0),
       no_archive + "Сервер " + kHost + " предъявил сертификат, которому нельзя доверять."},
      {"a certificate for another host", Via::kArchiveDownload, Route::kOtherHostsCertificate,
       cut_short_by(0), no_archive + "Сертификат сервера не соответствует адресу " + kHost + "."},
      {"nothing listening", Via::kArchiveDownload, Route::kClosedPort, cut_short_by(0),
       no_archive + "Сервер " + kHost + " не принимает соединения."},
  };
  for (const auto& c : cases) {
    // An unexpected success yields `no failure`, which matches no expected chain and so fails
    // readably.
    EXPECT_EQ(failure_of(c), c.chain) << c.fault;
  }
}

}  // namespace
