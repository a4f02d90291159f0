#pragma once
// The Fabric metadata service and the Fabric Maven for tests, on two fake
// HTTPS servers reached under their real host names. By default the service
// lists one stable loader and gives its launcher profile for one Minecraft
// version, with two libraries the Maven serves beside their ".sha512" files.

#include <string>
#include <vector>

#include "cloud/http_client.hpp"
#include "storage/json.hpp"
#include "support/fake_https_server.hpp"

namespace test_support {

struct MavenFile {
  std::string path;  // below the Maven's root, as a library name gives it
  std::string bytes;
};

class FakeFabric {
 public:
  static constexpr const char* kMavenBase = "https://maven.fabricmc.net/";

  explicit FakeFabric(std::string minecraft_version = "1.21.1", std::string loader = "0.16.9");

  // The loader's profile as the service gives it, with two libraries.
  static storage::JsonValue profile(const std::string& minecraft_version,
                                    const std::string& loader);
  // "/v2/versions/loader/<minecraft>/<loader>/profile/json"
  std::string profile_path() const;

  // The loader list, the profile and both libraries as published.
  void serve_defaults();
  // Serves the file and its ".sha512" beside it, as the Fabric Maven does.
  void publish(const MavenFile& file);
  void serve_profile_text(std::string text);

  // Connect-to entries for both hosts; the test CA is the caller's to add.
  std::vector<std::string> connect_to() const;
  std::size_t request_count() const { return metadata.requests().size() + maven.requests().size(); }

  FakeHttpsServer metadata{{"meta.fabricmc.net"}};
  FakeHttpsServer maven{{"maven.fabricmc.net"}};

 private:
  std::string minecraft_version_;
  std::string loader_;
};

}  // namespace test_support
