/*
 * Tests the two ways metadata is fetched: fetch_checked, which returns a body after checking the
 * address, status and size, and load_or_download_json, which also keeps the document on disk and
 * parses it. A small document is published on a fake mirror, and its record gives the URL, digest
 * and length that a file has to match. Tests spoil the record, the reply or the file on disk, then
 * look at the message, the number of requests and what is left in the folder.
 */
#include "bootstrap/metadata_fetch.hpp"

#include <string>

#include <gtest/gtest.h>

#include "support/fake_mojang_mirror.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using bootstrap::Download;
using test_support::FakeMojangMirror;
using test_support::FakeReply;

constexpr char kMeta[] = "https://piston-meta.mojang.com";

bool has_temporary_file(const fs::path& folder) {
  for (const auto& name : test_support::list_names(folder)) {
    // Temporary downloads are recognised by this name prefix alone.
    if (name.starts_with(".tmp")) return true;
  }
  return false;
}

// A small JSON document published on the mirror.
struct PublishedJson {
  std::string url = std::string(kMeta) + "/v1/packages/test/doc.json";
  std::string text = R"({"objects":{"a":{"hash":"h","size":1}}})";
  // Worked out from text on each call, so the digest and the length fit the document that SetUp
  // publishes.
  Download record() const { return {url, test_support::sha1_hex(text), text.size()}; }
};

class MetadataFetch : public ::testing::Test {
 protected:
  FakeMojangMirror mirror_;
  // Made from mirror_, which therefore has to be declared first; it is also destroyed before the
  // mirror.
  cloud::HttpClient client_ = mirror_.client();
  test_support::TempDir dir_;
  PublishedJson doc_;

  void SetUp() override { mirror_.override_reply(doc_.url, FakeReply::json(200, doc_.text)); }
};

TEST_F(MetadataFetch, RefusedAddressesMakeNoRequest) {
  // Each address breaks one rule: plain HTTP, no path, a port written out even though it is the
  // default, a foreign host, and a query.
  for (const char* url : {"http://piston-meta.mojang.com/x", "https://piston-meta.mojang.com",
                          "https://piston-meta.mojang.com:443/x", "https://example.com/x",
                          "https://piston-meta.mojang.com/x?y=1"}) {
    auto body = bootstrap::fetch_checked(client_, url, 1024);
    ASSERT_FALSE(body) << url;
    EXPECT_EQ(body.error().whole(), "Недопустимый адрес загрузки Minecraft.") << url;
  }
  EXPECT_TRUE(mirror_.requested_urls().empty());
}

TEST_F(MetadataFetch, AnyStatusButExactly200IsAnError) {
  const std::string url = std::string(kMeta) + "/status";
  for (int status : {204, 302, 404, 500}) {
    FakeReply reply = test_support::status_reply(status);
    // Each reply carries a Location, so the 302 could be followed. A 204 is a success in HTTP
    // terms and still an error here.
    reply.headers = {{"Location", "/x"}};
    mirror_.override_reply(url, reply);
    auto body = bootstrap::fetch_checked(client_, url, 1024);
    ASSERT_FALSE(body) << status;
    EXPECT_EQ(body.error().whole(), "Сервер Minecraft вернул HTTP " + std::to_string(status) + ".");
  }
  // The redirect was handed back, not followed.
  EXPECT_EQ(mirror_.requested_urls().size(), 4u);
}

TEST_F(MetadataFetch, BodyOfExactlyTheCapIsAccepted) {
  const std::string url = std::string(kMeta) + "/capped";
  mirror_.override_reply(url, FakeReply::bytes(std::string(1000, 'b'), "text/plain"));
  // The same 1000-byte body is asked for twice: a cap of 1000 takes it and a cap of 999 does not,
  // so the cap is inclusive.
  auto at_cap = bootstrap::fetch_checked(client_, url, 1000);
  ASSERT_TRUE(at_cap) << at_cap.error().whole();
  EXPECT_EQ(at_cap->size(), 1000u);
  EXPECT_FALSE(bootstrap::fetch_checked(client_, url, 999));
}

TEST_F(MetadataFetch, RecordsAreCheckedBeforeTheDiskOrTheNetwork) {
  const fs::path path = dir_ / "indexes" / "doc.json";
  // A matching file is in place, so only the record's own checks can refuse.
  test_support::write_file(path, doc_.text);
  // From here on, each copy of the good record is spoiled in one field.
  Download upper = doc_.record();
  // toupper is undefined for negative values, which a plain char may hold, so the character goes
  // through unsigned char first.
  for (char& c : upper.sha1) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Download short_sha1 = doc_.record();
  short_sha1.sha1.pop_back();
  Download disallowed = doc_.record();
  // A bad address inside a record is reported as bad download data, not with the address message
  // that fetch_checked gives.
  disallowed.url = "https://example.com/doc.json";
  Download too_big = doc_.record();
  too_big.size = bootstrap::kMaxMetadataFileBytes + 1;

  const std::pair<Download, const char*> cases[] = {
      {upper, "Недопустимые данные загрузки Minecraft."},
      {short_sha1, "Недопустимые данные загрузки Minecraft."},
      {disallowed, "Недопустимые данные загрузки Minecraft."},
      {too_big, "Список файлов Minecraft слишком большой."},
  };
  for (const auto& [record, message] : cases) {
    auto value = bootstrap::load_or_download_json(client_, path, record);
    ASSERT_FALSE(value) << message;
    EXPECT_EQ(value.error().whole(), message);
  }
  EXPECT_TRUE(mirror_.requested_urls().empty());
}

TEST_F(MetadataFetch, ExactlyTheSizeLimitPassesTheSizeCheck) {
  Download record = doc_.record();
  // The size is only a claim, as no such document is published. Getting as far as the 404 shows
  // that the limit itself is allowed, while one byte more is refused without a request.
  record.size = bootstrap::kMaxMetadataFileBytes;
  record.url = std::string(kMeta) + "/v1/packages/none/big.json";  // not published: 404
  auto value = bootstrap::load_or_download_json(client_, dir_ / "big.json", record);
  ASSERT_FALSE(value);
  EXPECT_EQ(value.error().whole(), "Сервер Minecraft вернул HTTP 404.");
}

TEST_F(MetadataFetch, MissingFileIsFetchedAndAMatchingOneIsKept) {
  const fs::path path = dir_ / "assets" / "indexes" / "17.json";
  // Neither assets nor indexes exists yet, so the download has to create the folders on the way to
  // the file.
  auto fetched = bootstrap::load_or_download_json(client_, path, doc_.record());
  ASSERT_TRUE(fetched) << fetched.error().whole();
  EXPECT_EQ((*fetched)["objects"]["a"]["size"], 1);
  EXPECT_EQ(test_support::read_file(path), doc_.text);
  EXPECT_EQ(mirror_.request_count(doc_.url), 1u);

  auto kept = bootstrap::load_or_download_json(client_, path, doc_.record());
  ASSERT_TRUE(kept) << kept.error().whole();
  EXPECT_EQ(*kept, *fetched);
  EXPECT_EQ(mirror_.request_count(doc_.url), 1u);
}

TEST_F(MetadataFetch, MatchingFileThatIsNotJsonIsNotFetchedAgain) {
  const std::string text = "{not json";
  const fs::path path = dir_ / "doc.json";
  test_support::write_file(path, text);
  // The record describes the broken text itself, so the file counts as intact and the failure
  // comes from parsing. Fetching by this record could only ask for the same bytes again.
  const Download record{doc_.url, test_support::sha1_hex(text), text.size()};
  EXPECT_FALSE(bootstrap::load_or_download_json(client_, path, record));
  EXPECT_TRUE(mirror_.requested_urls().empty());
}

TEST_F(MetadataFetch, FailedFetchLeavesTheOldFileAndNoTemporary) {
  const fs::path path = dir_ / "doc.json";
  const std::string old_text = R"({"old":true})";
  struct Case {
    const char* name;
    FakeReply reply;
    std::string message;
  };
  // The document has 39 bytes. A reply of 40 fails for its size, while 38 bytes, or 39 wrong ones,
  // fail as not passing the check.
  const Case cases[] = {
      {"one byte long", FakeReply::json(200, doc_.text + " "),
       "Размер файла Minecraft отличается от ожидаемого."},
      {"one byte short", FakeReply::json(200, doc_.text.substr(1)),
       "Файл Minecraft не прошёл проверку."},
      {"same length, other bytes", FakeReply::json(200, std::string(doc_.text.size(), ' ')),
       "Файл Minecraft не прошёл проверку."},
      {"not found", test_support::status_reply(404), "Сервер Minecraft вернул HTTP 404."},
  };
  for (const auto& c : cases) {
    // Put back for each case. Its digest does not fit the record, so a fetch is needed, and the
    // comparison below shows that the failed one left it alone.
    test_support::write_file(path, old_text);
    mirror_.override_reply(doc_.url, c.reply);
    auto value = bootstrap::load_or_download_json(client_, path, doc_.record());
    ASSERT_FALSE(value) << c.name;
    EXPECT_EQ(value.error().whole(), c.message) << c.name;
    EXPECT_EQ(test_support::read_file(path), old_text) << c.name;
    EXPECT_FALSE(has_temporary_file(dir_.path())) << c.name;
  }
}

TEST_F(MetadataFetch, PathWithoutAFolderIsRefused) {
  // A bare file name has an empty parent path, so there is no folder to download into.
  auto value = bootstrap::load_or_download_json(client_, "doc.json", doc_.record());
  ASSERT_FALSE(value);
  EXPECT_EQ(value.error().whole(), "Отсутствует папка загрузки.");
}

}  // namespace
