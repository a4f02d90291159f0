/*
 * Tests how a running launcher looks for a newer release and stages it, against a fake site that
 * serves signed manifests and executables. download_launcher_release reads the manifest, compares
 * versions, checks the signature, and only then fetches the executable and checks its size and
 * digest. Its result has three outcomes: an error, no update, or a staged folder. After each
 * outcome without a release the tests check that the temporary folder is empty, and they count
 * requests to see how far the download got.
 */
#include "update/release_check.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/digest.hpp"
#include "platform/platform.hpp"
#include "support/fake_release_site.hpp"
#include "support/release_signing.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::FakeReply;

unsigned mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// A launcher installed in a folder of its own, a private temporary folder and
// the site publishing releases signed with a key made for this test.
class ReleaseCheck : public testing::Test {
 protected:
  ReleaseCheck() { test_support::write_file(launcher(), kOldLauncher); }

  fs::path launcher() const { return install_ / "torvish-launcher"; }

  // own_executable matters twice: its folder is probed for being writable, and its bytes become
  // the staged helper.
  update::UpdateConfig config() const {
    update::UpdateConfig config;
    config.public_key = key_.stored_public_key();
    config.http = site_.http_config();
    config.own_executable = launcher();
    config.temp_folder = temp_.path();
    return config;
  }

  // Publishes a release of `bytes` bytes as version 0.2.18 and gives its content.
  std::string publish(std::size_t bytes = 4096) {
    // 4096 bytes is the smallest size a release may have, so the default is just accepted.
    std::string executable(bytes, 'n');
    site_.publish(test_support::signed_manifest(key_, "0.2.18", executable), executable);
    return executable;
  }

  // Counts whatever was requested besides the manifest, so a request to a mistaken address shows
  // up as well.
  std::size_t executable_requests() {
    return site_.server().requests().size() -
           site_.server().requests_to(site_.manifest_path()).size();
  }

  static constexpr std::string_view kOldLauncher = "#!/bin/sh\n# the running launcher\n";
  test_support::TempDir temp_;
  test_support::TempDir install_;
  test_support::FakeReleaseSite site_;
  test_support::ReleaseKey key_ = test_support::ReleaseKey::generate();
};

// The complete successful path, checking names, modes and contents in the staged folder.
TEST_F(ReleaseCheck, StagesTheVerifiedReleaseWithTheManifestAsSentAndTheHelper) {
  const std::string executable(5000, 'n');
  // Odd white space and an extra member stay exactly as the site sent them.
  std::string manifest = test_support::signed_manifest(key_, "0.2.18", executable);
  // Position 1 is just after the opening brace, so the text stays valid JSON. The signature covers
  // the version, size and digest and not the manifest's text, so it still holds.
  manifest.insert(1, "\n  \"notes\" :\t\"Исправления\",\r\n");
  manifest += "\n\n";
  site_.publish(manifest, executable);

  auto staged = update::download_launcher_release(config());
  ASSERT_TRUE(staged) << staged.error().whole();
  ASSERT_TRUE(*staged);
  const fs::path folder = (*staged)->folder();
  EXPECT_EQ(folder.parent_path(), temp_.path());
  EXPECT_TRUE(folder.filename().native().starts_with("torvish-release-"));
  // 16 characters of prefix and 6 that make the name unique.
  EXPECT_EQ(folder.filename().native().size(), 22u);
  EXPECT_EQ(mode_of(folder), 0700u);
  // `ready` is not among them: it is written later, when the release is applied.
  EXPECT_EQ(test_support::list_names(folder),
            (std::vector<std::string>{"apply.exe", "latest.json", "launcher.exe"}));
  EXPECT_EQ(test_support::read_file(folder / "launcher.exe"), executable);
  EXPECT_EQ(test_support::read_file(folder / "latest.json"), manifest);
  EXPECT_EQ(test_support::read_file(folder / "apply.exe"), kOldLauncher);
  EXPECT_EQ(mode_of(folder / "apply.exe"), 0700u);
  // The probe file beside the launcher is gone again.
  EXPECT_EQ(test_support::list_names(install_.path()),
            std::vector<std::string>{"torvish-launcher"});

  for (const auto& request : site_.server().requests()) {
    // The running version, 0.2.17, is the one the manifest's 0.2.18 is measured against.
    EXPECT_EQ(request.header("User-Agent"), "TorvishLauncher/0.2.17") << request.path;
    EXPECT_FALSE(request.header("Cookie")) << request.path;
  }
  EXPECT_EQ(executable_requests(), 1u);
}

TEST_F(ReleaseCheck, NoManifestToOfferIsNoUpdateAndLeavesNothing) {
  // For the manifest any of these replies means that there is nothing to offer, not that the check
  // failed. The redirect is not followed.
  for (const int status : {404, 500, 302}) {
    site_.serve_manifest(status == 302 ? FakeReply::redirect(302, "https://torvish.example/x")
                                       : FakeReply::json(status, "{}"));
    auto staged = update::download_launcher_release(config());
    ASSERT_TRUE(staged) << status << ": " << staged.error().whole();
    EXPECT_FALSE(*staged) << status;
    EXPECT_TRUE(test_support::list_names(temp_.path()).empty()) << status;
  }
  EXPECT_EQ(executable_requests(), 0u);
}

TEST_F(ReleaseCheck, AManifestIsReadUpTo4096Bytes) {
  const std::string executable(4096, 'n');
  std::string manifest = test_support::signed_manifest(key_, "0.2.18", executable);
  // Trailing spaces keep the JSON valid and bring it to exactly 4096 bytes, the longest accepted.
  manifest.resize(4096, ' ');
  site_.publish(manifest, executable);
  auto staged = update::download_launcher_release(config());
  // Two conditions: the call succeeded, and it found an update. The message tells which of them
  // failed.
  ASSERT_TRUE(staged && *staged) << (staged ? "no update" : staged.error().whole());

  // One more space makes 4097 bytes, and now the reply is an error and not a missing update.
  site_.serve_manifest(FakeReply::json(200, manifest + " "));
  const auto refused = update::download_launcher_release(config());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().whole(), "Ответ сервера torvish.example больше допустимых 4096 байт.");
}

TEST_F(ReleaseCheck, OnlyANewerReleaseHasItsSignatureChecked) {
  const std::string executable(4096, 'n');
  struct Case {
    const char* version;
    bool newer;
  };
  // A pre-release sorts before its release, so 0.2.17-beta is older than 0.2.17. For the first two
  // versions the broken signature goes unnoticed, which shows that the version is compared first.
  for (const Case c : {Case{"0.2.17", false}, Case{"0.2.17-beta", false}, Case{"0.2.18", true}}) {
    std::string manifest = test_support::signed_manifest(key_, c.version, executable);
    // The last signature digit changed: the signature no longer verifies.
    const std::size_t digit = manifest.rfind('"') - 1;
    manifest[digit] = manifest[digit] == '0' ? '1' : '0';
    site_.publish(manifest, executable);
    const auto staged = update::download_launcher_release(config());
    if (c.newer) {
      ASSERT_FALSE(staged) << c.version;
      // Only the outer message is compared; the cause under it belongs to the signature's own
      // tests.
      EXPECT_EQ(staged.error().outermost(), "signature error") << c.version;
    } else {
      ASSERT_TRUE(staged) << c.version << ": " << staged.error().whole();
      EXPECT_FALSE(*staged) << c.version;
    }
    EXPECT_TRUE(test_support::list_names(temp_.path()).empty()) << c.version;
  }
  // Even the newer release was refused on its signature before its executable was asked for.
  EXPECT_EQ(executable_requests(), 0u);
}

TEST_F(ReleaseCheck, AReleaseThatIsNotTheSignedOneIsRefusedAndItsFolderRemoved) {
  constexpr std::size_t kMegabyte = 1024 * 1024;
  const std::string executable(2 * kMegabyte, 'n');
  const std::string sha256 = platform::hex_digest(platform::DigestKind::sha256, executable);
  // The manifest stays the same for all cases; only the reply for the executable changes.
  site_.serve_manifest(
      FakeReply::json(200, test_support::signed_manifest(key_, "0.2.18", executable)));
  struct Case {
    const char* name;
    FakeReply reply;
    const char* error;
  };
  const auto body = [](std::string bytes) {
    return FakeReply::bytes(std::move(bytes), "application/octet-stream");
  };
  // A body announced as a gigabyte that breaks off after a megabyte more than
  // the release: a reader that went on past the size would see the break.
  FakeReply endless = body(executable + std::string(kMegabyte, 'n'));
  endless.declared_length = 1024 * kMegabyte;
  // A wrong length is reported as such, whatever the digest would be; only "other bytes" has the
  // right length and gets as far as the digest. A missing or redirected executable is an error,
  // unlike a missing manifest, since a signed release has already been promised.
  const Case cases[] = {
      {"one byte short", body(executable.substr(1)), "unexpected update size"},
      {"endless", endless, "unexpected update size"},
      {"one byte long", body(executable + "n"), "unexpected update size"},
      {"a megabyte short", body(executable.substr(kMegabyte)), "unexpected update size"},
      {"a megabyte long", body(executable + std::string(kMegabyte, 'n')), "unexpected update size"},
      {"other bytes", body(std::string(executable.size(), 'o')), "update checksum mismatch"},
      {"not found", FakeReply::json(404, "{}"), "update download failed"},
      {"redirected", FakeReply::redirect(302, "https://torvish.example/x"),
       "update download failed"},
  };
  for (const auto& c : cases) {
    // The address holds the digest from the manifest, so the wrong bytes too are served under the
    // digest of the right ones.
    site_.serve_executable(sha256, c.reply);
    const auto staged = update::download_launcher_release(config());
    ASSERT_FALSE(staged) << c.name;
    EXPECT_EQ(staged.error().whole(), c.error) << c.name;
    // The download had begun in these cases, so this shows that an abandoned folder is removed
    // with its contents.
    EXPECT_TRUE(test_support::list_names(temp_.path()).empty()) << c.name;
  }
}

TEST_F(ReleaseCheck, ALauncherFolderThatRefusesFilesFailsBeforeAnyDownload) {
  publish();
  update::UpdateConfig refusing = config();
  // Not even the superuser may create files in /proc.
  refusing.own_executable = "/proc/torvish-launcher";
  const auto staged = update::download_launcher_release(refusing);
  EXPECT_FALSE(staged);
  EXPECT_TRUE(test_support::list_names(temp_.path()).empty());
  EXPECT_EQ(executable_requests(), 0u);

  // A bare file name has no folder part. It is refused and not taken as relative to the current
  // folder.
  refusing.own_executable = "torvish-launcher";
  const auto no_folder = update::download_launcher_release(refusing);
  ASSERT_FALSE(no_folder);
  EXPECT_EQ(no_folder.error().whole(), "launcher has no containing directory");
}

// The Windows release: its tag in both addresses and in the signed lines,
// and ".exe" after the digest.
TEST_F(ReleaseCheck, TheWindowsReleaseHasItsOwnAddressesAndSignedLines) {
  const std::string executable(4096, 'w');
  const std::string sha256 = platform::hex_digest(platform::DigestKind::sha256, executable);
  site_.server().serve("GET", "/launcher/windows-x64/latest.json",
                       FakeReply::json(200, test_support::signed_manifest(
                                                key_, "0.2.18", executable, "windows-x64")));
  site_.server().serve("GET", "/launcher/windows-x64/" + sha256 + ".exe",
                       FakeReply::bytes(executable, "application/octet-stream"));
  // Only the platform differs from the usual settings; the key, the site and the folders stay.
  update::UpdateConfig windows = config();
  windows.platform = platform::windows_x64();
  auto staged = update::download_launcher_release(windows);
  // Signed lines built with another platform's tag would end here with a signature error.
  ASSERT_TRUE(staged) << staged.error().whole();
  ASSERT_TRUE(*staged);
  // The staged file has the same name on both platforms.
  EXPECT_EQ(test_support::read_file((*staged)->folder() / "launcher.exe"), executable);
}

TEST_F(ReleaseCheck, AManifestThatIsNoReleaseIsAnError) {
  site_.serve_manifest(FakeReply::json(200, R"({"version": "0.2.18"})"));
  const auto staged = update::download_launcher_release(config());
  ASSERT_FALSE(staged);
  // The version is there, so the first member found missing is the one named.
  EXPECT_EQ(staged.error().whole(), "missing field `bytes`");
}

}  // namespace
