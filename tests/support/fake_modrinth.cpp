/*
 * Scripts two fake servers, one answering the version list and one serving files. A test publishes
 * bytes, gives the returned URL and the same bytes to release(), and passes the record on in a
 * list to set_versions(); publishing alone does not change the list.
 */
#include "support/fake_modrinth.hpp"

#include "platform/digest.hpp"

namespace test_support {

using storage::JsonValue;

// Without this first route the version list would answer 404 rather than an empty array.
FakeModrinth::FakeModrinth() { set_versions(JsonValue::array()); }

void FakeModrinth::set_version_list(FakeReply reply) {
  api.serve("GET", kVersionListPath, std::move(reply));
}

void FakeModrinth::set_versions(const JsonValue& list) {
  set_version_list(FakeReply::json(200, list.dump()));
}

std::string FakeModrinth::publish(const std::string& version, const std::string& name,
                                  const std::string& bytes) {
  const std::string path = "/data/idMHQ4n2/versions/" + version + "/" + name;
  cdn.serve("GET", path, FakeReply::bytes(bytes, "application/java-archive"));
  return "https://cdn.modrinth.com" + path;
}

// Size and digests are computed from `bytes`, so they match the served file only if the same bytes
// were published. The filename is what follows the URL's last '/'.
JsonValue FakeModrinth::release(const std::string& number, std::vector<std::string> game_versions,
                                std::vector<std::string> loaders, const std::string& url,
                                const std::string& bytes) {
  return {
      {"id", "v" + number},
      {"version_type", "release"},
      {"version_number", number},
      {"game_versions", std::move(game_versions)},
      {"loaders", std::move(loaders)},
      {"dependencies", JsonValue::array()},
      {"files",
       {{{"url", url},
         {"filename", url.substr(url.rfind('/') + 1)},
         {"size", bytes.size()},
         {"primary", true},
         {"hashes",
          {{"sha1", platform::hex_digest(platform::DigestKind::sha1, bytes)},
           {"sha512", platform::hex_digest(platform::DigestKind::sha512, bytes)}}}}}},
  };
}

std::vector<RecordedRequest> FakeModrinth::version_list_requests() const {
  return api.requests_to(kVersionListPath);
}

std::vector<std::string> FakeModrinth::connect_to() const {
  return {api.connect_to("api.modrinth.com"), cdn.connect_to("cdn.modrinth.com")};
}

}  // namespace test_support
