/*
 * Checks SHA-512 verification of files on disk and a download that replaces its target only with a
 * body that passes it. The first tests call the check directly on files in a temporary folder. The
 * later ones share a fixture: serve() scripts the reply of a fake HTTPS server, download() fetches
 * it through a real client into one target path, and the test then inspects the result, the
 * target, the request log and the folder. The reply has to be scripted before the download that
 * needs it.
 */
#include "skin_install/verified_download.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/digest.hpp"
#include "support/fake_https_server.hpp"
#include "support/temp_dir.hpp"
#include "support/test_ca.hpp"

namespace {

namespace fs = std::filesystem;
using skin_install::file_sha512_matches;
using skin_install::kMaxVerifiedFileBytes;

std::string sha512(std::string_view bytes) {
  return platform::hex_digest(platform::DigestKind::sha512, bytes);
}

// The lambda takes unsigned char because std::toupper is undefined for negative values, which a
// plain char can hold.
std::string upper(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

TEST(FileSha512Matches, ComparesTheWholeDigestIgnoringCase) {
  test_support::TempDir dir;
  test_support::write_file(dir / "jar", "content");
  const std::string digest = sha512("content");
  struct Case {
    std::string expected;
    bool matches;
  };
  // SHA-512 takes 128 hex digits, so the rows with 127 and 129 sit one digit either side of a full
  // digest: neither a prefix nor an extension may match.
  const Case cases[] = {
      {digest, true},
      {upper(digest), true},
      {digest.substr(0, 127), false},
      {digest + "0", false},
      {"", false},
      {sha512("other"), false},
  };
  for (const auto& c : cases) {
    auto matched = file_sha512_matches(dir / "jar", c.expected);
    // The result has two layers: the outer one says the check could run, the inner one whether the
    // digest fits. A mismatch is therefore no error.
    ASSERT_TRUE(matched) << c.expected;
    EXPECT_EQ(*matched, c.matches) << c.expected;
  }
  // A missing file counts as "does not match", again without an error.
  auto missing = file_sha512_matches(dir / "none", digest);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
}

TEST(FileSha512Matches, SizeLimitIsInclusive) {
  test_support::TempDir dir;
  // Extending a file with resize_file makes the new part read as zeros, so this string in memory
  // has the same digest as the sparse file of equal length.
  const std::string zeros(kMaxVerifiedFileBytes, '\0');
  const std::string digest = sha512(zeros);
  // Sparse files of the limit and one byte more.
  for (auto [length, matches] : {std::pair{kMaxVerifiedFileBytes, true},
                                 std::pair{kMaxVerifiedFileBytes + 1, false}}) {
    const fs::path path = dir / ("zeros-" + std::to_string(length));
    // resize_file needs an existing file, hence the empty one first.
    test_support::write_file(path, "");
    fs::resize_file(path, length);
    auto matched = file_sha512_matches(path, digest);
    ASSERT_TRUE(matched) << length;
    EXPECT_EQ(*matched, matches) << length;
  }
  // Over the limit nothing is read, so not even the digest of the longer file matches.
  const fs::path longer = dir / ("zeros-" + std::to_string(kMaxVerifiedFileBytes + 1));
  // This digest is right for the longer file, so only the size limit can explain the false below.
  auto matched = file_sha512_matches(longer, sha512(zeros + '\0'));
  ASSERT_TRUE(matched);
  EXPECT_FALSE(*matched);
}

}  // namespace

namespace {

using skin_install::download_verified;
using test_support::FakeReply;

constexpr char kHost[] = "cdn.modrinth.com";
// The path has to stay the same as the one given to the server in serve(), or the client asks for
// something unscripted.
const std::string kUrl = std::string("https://") + kHost + "/data/loader.jar";

bool has_temporary_file(const fs::path& folder) {
  for (const auto& name : test_support::list_names(folder)) {
    if (name.starts_with(".tmp")) return true;
  }
  return false;
}

// Each test gets its own server, client and folder, so request counts start at zero and no target
// exists yet.
class DownloadVerified : public ::testing::Test {
 protected:
  void serve(std::string body) {
    server_.serve("GET", "/data/loader.jar",
                  FakeReply::bytes(std::move(body), "application/java-archive"));
  }
  Status download(std::string_view digest, std::optional<std::uint64_t> size) {
    return download_verified(client_, kUrl, target_, digest, size);
  }

  // Members are initialised in declaration order: client_ asks server_ for its connection details
  // and target_ is built from dir_, so neither pair may be swapped.
  test_support::FakeHttpsServer server_{{kHost}};
  cloud::HttpClient client_ = cloud::http_agent_with_timeout(
      30, {.extra_ca_file = test_support::TestCa::shared().certificate_file(),
           .connect_to = {server_.connect_to(kHost)}});
  test_support::TempDir dir_;
  // The "mods" folder is not made here; a test that downloads first relies on the download to
  // create it.
  fs::path target_ = dir_ / "mods" / "loader.jar";
  std::string content_ = "jar bytes";
};

TEST_F(DownloadVerified, PlacesAFileWhoseDigestMatchesInEitherCase) {
  serve(content_);
  for (const auto& digest : {sha512(content_), upper(sha512(content_))}) {
    // Without this the second pass would find a matching file and send no request, and the
    // upper-case digest would never be tried on a served body.
    fs::remove(target_);
    ASSERT_TRUE(download(digest, std::nullopt)) << digest;
    EXPECT_EQ(test_support::read_file(target_), content_);
  }
  ASSERT_TRUE(download(sha512(content_), content_.size()));
  EXPECT_EQ(server_.requests().size(), 2u);  // the last call found the file in place
  EXPECT_FALSE(has_temporary_file(target_.parent_path()));
}

TEST_F(DownloadVerified, MatchingTargetMakesNoRequestWhateverTheExpectedSize) {
  test_support::write_file(target_, content_);
  // The target holds 9 bytes, not 12345, yet the call succeeds: for a file already in place the
  // digest alone decides.
  ASSERT_TRUE(download(upper(sha512(content_)), 12345));
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(DownloadVerified, MalformedDigestTouchesNothing) {
  const std::string digest = sha512(content_);
  // In order: 127 digits, 129 digits, 128 characters of which the first is not hex, and no digits.
  for (const auto& bad : {digest.substr(1), digest + "a", "g" + digest.substr(1), std::string()}) {
    auto result = download(bad, std::nullopt);
    ASSERT_FALSE(result) << bad;
    EXPECT_EQ(result.error().whole(), "Недопустимая сумма SHA-512.");
  }
  EXPECT_TRUE(server_.requests().empty());
  // Even the parent folder is absent, so the digest has to be checked before any folder is
  // created.
  EXPECT_FALSE(fs::exists(target_.parent_path()));
}

TEST_F(DownloadVerified, RefusedBodiesLeaveTheOldTargetAndNoTemporary) {
  const std::string old_content = "old jar";
  struct Case {
    const char* name;
    std::string body;
    // Holds the content whose digest the caller asks for, not a digest; the loop hashes it.
    std::string expected_digest_of;
    std::optional<std::uint64_t> size;
    int status;
    std::string message;
  };
  // content_ has 9 bytes. The short row serves 8 where 9 are expected and fails with the digest
  // text; the long row serves 9 where 8 are expected and fails with the size text, although its
  // digest fits.
  const Case cases[] = {
      {"other content", "other", content_, std::nullopt, 200,
       "Скачанный файл не прошёл проверку SHA-512."},
      // The digest fits the shorter body; the expected size does not.
      {"shorter than expected", content_.substr(1), content_.substr(1), content_.size(), 200,
       "Скачанный файл не прошёл проверку SHA-512."},
      {"longer than expected", content_, content_, content_.size() - 1, 200,
       "Размер файла превышает объявленный."},
      {"not found", "", "", std::nullopt, 404, "Официальный файл недоступен."},
  };
  for (const auto& c : cases) {
    // Rewritten for every row; its digest fits none of them, so each call has to go to the server.
    test_support::write_file(target_, old_content);
    FakeReply reply = FakeReply::bytes(c.body, "application/java-archive");
    reply.status = c.status;
    server_.serve("GET", "/data/loader.jar", reply);
    auto result = download(sha512(c.expected_digest_of), c.size);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().whole(), c.message) << c.name;
    EXPECT_EQ(test_support::read_file(target_), old_content) << c.name;
    EXPECT_FALSE(has_temporary_file(target_.parent_path())) << c.name;
  }
}

TEST_F(DownloadVerified, BodyLimitIsThirtyTwoMebibytes) {
  const std::string at_limit(kMaxVerifiedFileBytes, 'z');
  serve(at_limit);
  ASSERT_TRUE(download(sha512(at_limit), std::nullopt));
  EXPECT_EQ(fs::file_size(target_), kMaxVerifiedFileBytes);

  // Clears the accepted file, so that the last check can show that the refused body left nothing
  // at the target.
  fs::remove(target_);
  serve(at_limit + "z");
  // No size is passed, yet the refusal has the same text as for a body longer than its expected
  // size: the fixed limit holds by itself.
  auto over = download(sha512(at_limit + "z"), std::nullopt);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().whole(), "Размер файла превышает объявленный.");
  EXPECT_FALSE(fs::exists(target_));
}

TEST_F(DownloadVerified, TargetOverTheLimitIsAlwaysFetchedAgain) {
  // A sparse file one byte over the limit is never read, so never matches.
  test_support::write_file(target_, "");
  fs::resize_file(target_, kMaxVerifiedFileBytes + 1);
  serve(content_);
  // The digest asked for is that of the old file's own content. Had the file been read, it would
  // have matched and no request would have been made.
  auto result = download(sha512(std::string(kMaxVerifiedFileBytes + 1, '\0')), std::nullopt);
  EXPECT_EQ(server_.requests().size(), 1u);
  // The body served has another digest, so the old file stays.
  ASSERT_FALSE(result);
  EXPECT_EQ(fs::file_size(target_), kMaxVerifiedFileBytes + 1);
}

TEST_F(DownloadVerified, TargetWithoutAFolderIsRefused) {
  serve(content_);
  // A bare file name has an empty parent path. The served body would match, so the refusal is due
  // to the path alone.
  auto result = download_verified(client_, kUrl, "loader.jar", sha512(content_), std::nullopt);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().whole(), "Недопустимый каталог установки.");
}

}  // namespace
