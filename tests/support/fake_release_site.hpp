#pragma once
// The site's release files as the self-update fetches them: the manifest
// `latest.json` and the release executable named by its SHA-256, for the
// Linux release, reached at the built-in origin through a redirected connection.

#include <string>
#include <string_view>

#include "cloud/http_client.hpp"
#include "support/fake_https_server.hpp"

namespace test_support {

class FakeReleaseSite {
 public:
  FakeReleaseSite();

  FakeHttpsServer& server() { return server_; }
  // The test CA and the connection redirect of the built-in origin.
  cloud::HttpAgentConfig http_config() const;
  std::string connect_to() const;

  static std::string manifest_path();
  static std::string executable_path(std::string_view sha256);

  // The manifest's exact bytes, and the executable at its digest's path.
  void publish(std::string manifest, std::string executable);
  void serve_manifest(FakeReply reply);
  void serve_executable(std::string_view sha256, FakeReply reply);

 private:
  FakeHttpsServer server_;
};

}  // namespace test_support
