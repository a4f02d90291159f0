/*
 * Covers two steps of an update: reading a release out of manifest JSON, and holding a downloaded
 * file against that release. The manifest tests feed literal JSON to `deserialize_release` and
 * look at the parsed members or at the error text. The file test skips parsing and builds its
 * `Release` by hand from known content, then runs `verify_release_file` over files in a temporary
 * folder.
 */
#include "update/release.hpp"

#include <gtest/gtest.h>

#include "platform/digest.hpp"
#include "support/temp_dir.hpp"
#include "update/release_file.hpp"

namespace {

TEST(ReleaseManifest, ReadsTheFourMembersInAnyOrderAndSkipsOthers) {
  // `notes` holds an object with an array inside, so skipping must pass over a whole nested value.
  // The digest and signature come back as written: `Ff` keeps its mixed case.
  const auto release = update::deserialize_release(
      R"({"signature": "AB", "notes": {"text": [1, 2]}, "sha256": "Ff", "bytes": 4096,
          "version": "0.2.18-rc.1"})");
  ASSERT_TRUE(release) << release.error().whole();
  EXPECT_EQ(update::to_string(release->version), "0.2.18-rc.1");
  EXPECT_EQ(release->bytes, 4096u);
  EXPECT_EQ(release->sha256, "Ff");
  EXPECT_EQ(release->signature, "AB");
}

TEST(ReleaseManifest, RefusesManifestsThatAreNoRelease) {
  struct Case {
    const char* json;
    const char* error;
  };
  // A null error demands only a refusal. When several members are missing one is named:
  // `{"sha256": ""}` lacks three and reports `version`.
  const Case cases[] = {
      {R"({"version": "0.2.18", "bytes": 1, "bytes": 2, "sha256": "", "signature": ""})",
       "duplicate field `bytes`"},
      {R"({"sha256": ""})", "missing field `version`"},
      {R"({"version": "0.2.18", "sha256": ""})", "missing field `bytes`"},
      {R"({"version": "0.2.18", "bytes": 1, "signature": ""})", "missing field `sha256`"},
      {R"({"version": "0.2.18", "bytes": 1, "sha256": ""})", "missing field `signature`"},
      {R"({"version": "0.2.18", "bytes": -1, "sha256": "", "signature": ""})", nullptr},
      {R"({"version": "0.2.18", "bytes": 1.5, "sha256": "", "signature": ""})", nullptr},
      {R"({"version": "v0.2.18", "bytes": 1, "sha256": "", "signature": ""})", nullptr},
      {R"({"version": 18, "bytes": 1, "sha256": "", "signature": ""})", nullptr},
      {R"("0.2.18")", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const auto release = update::deserialize_release(c.json);
    ASSERT_FALSE(release) << c.json;
    if (c.error != nullptr) {
      EXPECT_EQ(release.error().outermost(), c.error) << c.json;
    }
  }
  EXPECT_NE(update::deserialize_release(R"("x")").error().whole().find("struct Release"),
            std::string::npos);
}

TEST(ReleaseManifest, TheRunningVersionIsTheBuiltInOne) {
  // This literal has to move together with the built-in version.
  EXPECT_EQ(update::to_string(update::running_launcher_version()), "0.2.17");
}

TEST(ReleaseFile, TheFileMustHaveTheManifestsSizeAndDigest) {
  test_support::TempDir dir;
  const std::string content(4096, 'r');
  const update::Release release{
      .version = {},
      .bytes = content.size(),
      .sha256 = platform::hex_digest(platform::DigestKind::sha256, content),
      .signature = {}};
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;  // null: accepted
  };
  // Sizes of 4095 and 4097 against 4096 report the size, although their digests differ too, so the
  // size is judged first. Only the equal-sized file gets as far as the checksum.
  const Case cases[] = {
      {"the release", content, nullptr},
      {"one byte short", content.substr(1), "unexpected update size"},
      {"one byte long", content + "r", "unexpected update size"},
      {"same size, other bytes", std::string(4096, 's'), "update checksum mismatch"},
  };
  for (const auto& c : cases) {
    test_support::write_file(dir / "launcher.exe", c.bytes);
    const auto checked = update::verify_release_file(dir / "launcher.exe", release);
    if (c.error == nullptr) {
      EXPECT_TRUE(checked) << c.name << ": " << checked.error().whole();
    } else {
      ASSERT_FALSE(checked) << c.name;
      EXPECT_EQ(checked.error().whole(), c.error) << c.name;
    }
    // Checking leaves the file in place with its bytes unchanged, even after a refusal.
    EXPECT_EQ(test_support::read_file(dir / "launcher.exe"), c.bytes) << c.name;
  }
  const auto missing = update::verify_release_file(dir / "missing.exe", release);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().whole(),
            std::make_error_code(std::errc::no_such_file_or_directory).message());
}

}  // namespace
