/*
 * Registers replies for the two release paths on a fake HTTPS server that is set up with the
 * built-in origin's host name. publish derives the executable's path from its digest and goes
 * through serve_manifest and serve_executable, which a test can also call alone to serve a failing
 * or mismatched reply.
 */
#include "support/fake_release_site.hpp"

#include "cloud/site_client.hpp"
#include "platform/digest.hpp"
#include "support/origin_address.hpp"
#include "support/test_ca.hpp"

namespace test_support {

FakeReleaseSite::FakeReleaseSite() : server_({host_of(cloud::kBuiltInSiteOrigin).host}) {}

std::string FakeReleaseSite::connect_to() const {
  const HostAndPort origin = host_of(cloud::kBuiltInSiteOrigin);
  return server_.connect_to(origin.host, origin.port);
}

cloud::HttpAgentConfig FakeReleaseSite::http_config() const {
  return {.extra_ca_file = TestCa::shared().certificate_file(), .connect_to = {connect_to()}};
}

std::string FakeReleaseSite::manifest_path() { return "/launcher/linux-x64/latest.json"; }

std::string FakeReleaseSite::executable_path(std::string_view sha256) {
  return "/launcher/linux-x64/" + std::string(sha256);
}

void FakeReleaseSite::publish(std::string manifest, std::string executable) {
  serve_manifest(FakeReply::json(200, std::move(manifest)));
  // The digest is taken before executable is moved into the reply; after the move the path could
  // name other bytes.
  const std::string sha256 = platform::hex_digest(platform::DigestKind::sha256, executable);
  serve_executable(sha256, FakeReply::bytes(std::move(executable), "application/octet-stream"));
}

void FakeReleaseSite::serve_manifest(FakeReply reply) {
  server_.serve("GET", manifest_path(), std::move(reply));
}

void FakeReleaseSite::serve_executable(std::string_view sha256, FakeReply reply) {
  server_.serve("GET", executable_path(sha256), std::move(reply));
}

}  // namespace test_support
