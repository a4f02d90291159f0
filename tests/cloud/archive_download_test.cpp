/*
 * Downloads a 300,000-byte archive from a local HTTPS server into a temporary folder and checks
 * the returned path or error, the progress reports, the requests sent and the files left behind.
 * The fixture names the archive by its SHA-256 both in the URL and in the cache, so a test sets up
 * a reply or a cached file first, calls download, and then reads the recorded state. Time comes
 * from a clock passed in, which decides when progress with a rate may be reported. The last test
 * goes through a site client instead of the fixture.
 */
#include "cloud/archive_download.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "cloud/fake_site.hpp"
#include "platform/digest.hpp"
#include "support/fake_https_server.hpp"
#include "support/manual_clock.hpp"
#include "support/temp_dir.hpp"
#include "support/test_ca.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cloud::DownloadProgress;
using test_support::FakeHttpsServer;
using test_support::FakeReply;
using test_support::TempDir;

constexpr char kHost[] = "torvish.example";
constexpr char kOrigin[] = "https://torvish.example";
constexpr char kBadDescription[] = "Сайт передал недопустимый размер или контрольную сумму сборки.";

// A clock that moves on by a fixed step every time it is read.
class SteppingClock final : public platform::Clock {
 public:
  explicit SteppingClock(std::chrono::milliseconds step) : step_(step) {}
  // Reading is what moves time, so the field is mutable and the code under test sees 150 ms pass
  // per reading when the step is 150, whatever the real speed.
  platform::MonotonicInstant monotonic_now() const override { return now_ += step_; }
  platform::WallInstant wall_now() const override { return {}; }
  // Reads the time without moving it, so a test can stamp an event and leave the clock's course
  // unchanged.
  platform::MonotonicInstant peek() const { return now_; }

 private:
  std::chrono::milliseconds step_;
  mutable platform::MonotonicInstant now_{};
};

// Gives the same bytes on every run, and they vary with the position: index 7 gives 917 + 1 = 918,
// cut to the low byte 150. Missing or altered bytes therefore change the digest.
std::string archive_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
  return bytes;
}

std::string sha256(std::string_view bytes) {
  return platform::hex_digest(platform::DigestKind::sha256, bytes);
}

// The rate is optional, so two reports match without one only if both lack it; a rate of zero
// would differ from none.
bool same(const DownloadProgress& a, const DownloadProgress& b) {
  return a.received == b.received && a.total == b.total && a.bytes_per_second == b.bytes_per_second;
}

class ArchiveDownloadTest : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration, not of this list: server_ must precede
  // agent_, which needs its route, and body_ must precede digest_, which hashes it.
  ArchiveDownloadTest()
      : agent_(cloud::http_agent_with_timeout(
            20, {.extra_ca_file = test_support::TestCa::shared().certificate_file(),
                 .connect_to = {server_.connect_to(kHost)}})),
        body_(archive_bytes(300'000)),
        digest_(sha256(body_)) {}

  // Digest and size are passed apart from the body that is served, so a test can describe the
  // archive wrongly. Reports are appended; a test that downloads repeatedly and looks at them has
  // to clear them between calls.
  Result<fs::path> download(std::string_view digest, std::uint64_t bytes,
                            const platform::Clock& clock) {
    return cloud::download_checked_archive(
        {agent_, kOrigin, digest, bytes}, root(),
        [&](const DownloadProgress& progress) { reports_.push_back(progress); }, clock);
  }
  // Describes body_ truthfully and uses a clock that no test here moves.
  Result<fs::path> download() { return download(digest_, body_.size(), still_); }

  void serve(FakeReply reply) {
    server_.serve("GET", "/packs/" + digest_ + ".zip", std::move(reply));
  }
  void serve_archive() { serve(FakeReply::bytes(body_, "application/zip")); }

  fs::path root() const { return dir_ / "maps" / "orchid"; }
  fs::path cache_file() const { return root() / "downloads" / (digest_ + ".zip"); }
  std::vector<std::string> downloads_folder() const {
    return test_support::list_names(root() / "downloads");
  }
  std::size_t requests() const { return server_.requests().size(); }

  TempDir dir_;
  FakeHttpsServer server_{{kHost}};
  cloud::HttpClient agent_;
  std::string body_;
  std::string digest_;
  test_support::ManualClock still_;
  std::vector<DownloadProgress> reports_;
};

TEST_F(ArchiveDownloadTest, ABadDescriptionIsRefusedBeforeAnythingHappens) {
  struct Case {
    std::string digest;
    std::uint64_t bytes;
  };
  // Each entry breaks one rule: size zero, size one over the limit, capital hex digits, 63
  // characters, a letter outside hex, and a path step. The last is padded to 64 characters (3 +
  // 61), so its length alone would not give it away.
  const Case cases[] = {
      {std::string(64, 'a'), 0},        {std::string(64, 'a'), cloud::kMaxArchiveBytes + 1},
      {std::string(64, 'A'), 10},       {std::string(63, 'a'), 10},
      {std::string(63, 'a') + "g", 10}, {"../" + std::string(61, 'a'), 10},
  };
  for (const auto& c : cases) {
    auto result = download(c.digest, c.bytes, still_);
    ASSERT_FALSE(result) << c.digest << " " << c.bytes;
    EXPECT_EQ(result.error().whole(), kBadDescription);
  }
  // The refusal must come before any side effect: no request, no report, and not even the target
  // folder.
  EXPECT_EQ(requests(), 0u);
  EXPECT_TRUE(reports_.empty());
  EXPECT_FALSE(fs::exists(root()));

  // The largest size passes the check and is asked for.
  auto largest = download(digest_, cloud::kMaxArchiveBytes, still_);
  // Nothing is served at that path, so the failure now comes from the site's reply; the single
  // request shows that the size check was passed.
  ASSERT_FALSE(largest);
  EXPECT_EQ(largest.error().whole(), "Архив сборки пока недоступен.");
  EXPECT_EQ(requests(), 1u);
}

TEST_F(ArchiveDownloadTest, AMatchingCachedCopyIsUsedWithOneReportAndNoRequest) {
  test_support::write_file(cache_file(), body_);
  auto result = download();
  ASSERT_TRUE(result) << result.error().whole();
  EXPECT_EQ(*result, cache_file());
  EXPECT_EQ(requests(), 0u);
  ASSERT_EQ(reports_.size(), 1u);
  // A cache hit reports the full size at once, with no starting report at zero and no rate.
  EXPECT_TRUE(same(reports_[0], {body_.size(), body_.size(), std::nullopt}));
}

TEST_F(ArchiveDownloadTest, ACachedCopyThatDiffersIsFetchedAgainAndReplaced) {
  std::string same_size_other = body_;
  // Flipping one bit keeps the size, so only the checksum can tell this copy from the right one;
  // the other two stale copies are too short and one byte too long.
  same_size_other[1000] ^= 1;
  for (const std::string& stale : {same_size_other, body_.substr(0, 1000), body_ + "x"}) {
    test_support::write_file(cache_file(), stale);
    serve_archive();
    reports_.clear();
    auto result = download();
    ASSERT_TRUE(result) << result.error().whole();
    EXPECT_EQ(test_support::read_file(cache_file()), body_);
    ASSERT_GE(reports_.size(), 2u);
    EXPECT_TRUE(same(reports_.front(), {0, body_.size(), std::nullopt}));
    EXPECT_TRUE(same(reports_.back(), {body_.size(), body_.size(), std::nullopt}));
    // The finished archive is the only file left, so no partial download stays beside it.
    EXPECT_EQ(downloads_folder(), std::vector<std::string>{digest_ + ".zip"});
  }
  EXPECT_EQ(requests(), 3u);
  const auto sent = server_.requests().front();
  EXPECT_EQ(sent.path, "/packs/" + digest_ + ".zip");
  EXPECT_FALSE(sent.header("Cookie"));
}

TEST_F(ArchiveDownloadTest, MoreBytesThanPublishedStopTheTransferAtOnce) {
  // The reply then hangs: only stopping at the extra byte ends it before
  // the client's time limit.
  FakeReply reply = FakeReply::bytes(body_ + "extra", "application/zip");
  reply.stall = FakeReply::Stall::kInBody;
  serve(reply);
  auto result = download();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().whole(), "Размер скачанной сборки отличается от описания.");
  // The partial file is gone too, although the transfer was broken off midway.
  EXPECT_EQ(downloads_folder(), std::vector<std::string>{});
}

TEST_F(ArchiveDownloadTest, AShortOrDifferentBodyFailsTheChecksumAndKeepsTheOldCacheFile) {
  test_support::write_file(cache_file(), "old copy");
  std::string altered = body_;
  altered[0] ^= 1;
  // Each reply is complete by its own length, so the transfer itself ends normally. A body of
  // 299,999 bytes, or an empty one, is therefore caught by the checksum and not by the client.
  for (const std::string& sent : {body_.substr(0, body_.size() - 1), altered, std::string()}) {
    serve(FakeReply::bytes(sent, "application/zip"));
    auto result = download();
    ASSERT_FALSE(result) << sent.size();
    EXPECT_EQ(result.error().whole(), "Скачанная сборка не прошла проверку контрольной суммы.");
    // The old file may be replaced only after the new bytes have passed the check, so a failed
    // download leaves it as it was.
    EXPECT_EQ(test_support::read_file(cache_file()), "old copy");
    EXPECT_EQ(downloads_folder(), std::vector<std::string>{digest_ + ".zip"});
  }
}

TEST_F(ArchiveDownloadTest, AConnectionCutMidBodyFailsWithTheClientsErrorAndLeavesNothing) {
  FakeReply reply = FakeReply::bytes(body_.substr(0, 1000), "application/zip");
  // The head promises 300,000 bytes but 1,000 come, which makes this a failed transfer, unlike a
  // short body with a matching length.
  reply.declared_length = body_.size();
  serve(reply);
  auto result = download();
  ASSERT_FALSE(result);
  // One link in the chain means the client's error is passed on without an outer text.
  EXPECT_EQ(result.error().chain().size(), 1u);
  EXPECT_NE(result.error().whole(), "Скачанная сборка не прошла проверку контрольной суммы.");
  EXPECT_EQ(downloads_folder(), std::vector<std::string>{});
}

TEST_F(ArchiveDownloadTest, ARedirectIsNotFollowed) {
  serve(FakeReply::redirect(302, std::string(kOrigin) + "/elsewhere.zip"));
  server_.serve("GET", "/elsewhere.zip", FakeReply::bytes(body_, "application/zip"));
  for (int status : {302, 404, 500}) {
    // The redirect is already in place for the first round; later rounds put another status at the
    // same path.
    if (status != 302) serve(FakeReply::json(status, "{}"));
    auto result = download();
    ASSERT_FALSE(result) << status;
    EXPECT_EQ(result.error().whole(), "Архив сборки пока недоступен.");
    EXPECT_EQ(downloads_folder(), std::vector<std::string>{});
  }
  EXPECT_TRUE(server_.requests_to("/elsewhere.zip").empty());
}

TEST_F(ArchiveDownloadTest, AnUnreachableSiteFailsWithTheDownloadText) {
  FakeHttpsServer* gone = new FakeHttpsServer({kHost});
  // The route has to be taken while the server exists. Once it is deleted the port has no
  // listener, so connecting fails.
  const auto route = gone->connect_to(kHost);
  delete gone;
  const auto unreachable = cloud::http_agent_with_timeout(
      20,
      {.extra_ca_file = test_support::TestCa::shared().certificate_file(), .connect_to = {route}});
  auto result = cloud::download_checked_archive({unreachable, kOrigin, digest_, body_.size()},
                                                root(), [](const DownloadProgress&) {});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().outermost(), "Не удалось загрузить сборку с сайта.");
  // Here the client's error is wrapped: the download text outside, the cause inside.
  EXPECT_EQ(result.error().chain().size(), 2u);
  EXPECT_EQ(downloads_folder(), std::vector<std::string>{});
}

TEST_F(ArchiveDownloadTest, ReportsWithARateComeNoCloserThanTheInterval) {
  FakeReply reply = FakeReply::bytes(body_, "application/zip");
  // The body is cut into 30 pieces with pauses between them, so that it arrives over several reads
  // and there is room for reports in the middle.
  reply.piece_bytes = 10'000;
  reply.piece_pause = 2ms;
  serve(reply);
  const SteppingClock clock(150ms);
  std::vector<platform::MonotonicInstant> times;
  auto result = cloud::download_checked_archive(
      {agent_, kOrigin, digest_, body_.size()}, root(),
      [&](const DownloadProgress& progress) {
        reports_.push_back(progress);
        times.push_back(clock.peek());
      },
      clock);
  ASSERT_TRUE(result) << result.error().whole();
  ASSERT_GE(reports_.size(), 3u) << "pieces arrive over several reads";
  EXPECT_TRUE(same(reports_.front(), {0, body_.size(), std::nullopt}));
  EXPECT_TRUE(same(reports_.back(), {body_.size(), body_.size(), std::nullopt}));
  // The first and last reports carry no rate and are left out. The gap is checked from the second
  // middle report on, so the distance to the starting report is not tested. With 150 ms steps, 400
  // ms takes at least three clock readings.
  for (std::size_t i = 1; i + 1 < reports_.size(); ++i) {
    EXPECT_TRUE(reports_[i].bytes_per_second) << i;
    EXPECT_GT(reports_[i].received, reports_[i - 1].received);
    if (i > 1) {
      EXPECT_GE(times[i] - times[i - 1], 400ms) << i;
    }
  }
}

TEST_F(ArchiveDownloadTest, AQuickTransferReportsOnlyItsStartAndEnd) {
  FakeReply reply = FakeReply::bytes(body_, "application/zip");
  reply.piece_bytes = 10'000;
  reply.piece_pause = 1ms;
  serve(reply);
  ASSERT_TRUE(download());
  // The pieces arrive separately, but the clock stands still, so the interval never passes and no
  // middle report is due.
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_TRUE(same(reports_[0], {0, body_.size(), std::nullopt}));
  EXPECT_TRUE(same(reports_[1], {body_.size(), body_.size(), std::nullopt}));
}

TEST(PublishedArchiveDownload, ComesFromTheSitesEffectiveOriginThroughItsDownloadClient) {
  cloud_test::FakeSite fake;
  auto site = fake.healthy_client();
  const std::string body = archive_bytes(5000);
  const cloud::Published published{sha256(body), body.size(), 7};
  fake.site.serve("GET", "/packs/" + published.sha256 + ".zip",
                  FakeReply::bytes(body, "application/zip"));
  TempDir dir;
  std::vector<DownloadProgress> reports;
  // Neither address nor HTTP client is passed here; both have to come from the site client, which
  // the fake site routes to its own server.
  auto result = cloud::download_published_archive(
      site, published, dir.path(), [&](const DownloadProgress& p) { reports.push_back(p); });
  ASSERT_TRUE(result) << result.error().whole();
  EXPECT_EQ(*result, dir / "downloads" / (published.sha256 + ".zip"));
  EXPECT_EQ(test_support::read_file(*result), body);
  // Counting by path leaves out the health probe that the site client may send.
  EXPECT_EQ(fake.site.requests_to("/packs/" + published.sha256 + ".zip").size(), 1u);
  EXPECT_EQ(reports.size(), 2u);
}

}  // namespace
