#pragma once
// Mojang's servers for tests: one fake HTTPS server whose certificate names
// every allowed download host, serving a generated version under the real
// URLs. Clients made with `agent_config()` keep the real host names and are
// redirected to it. Any URL can be made to fail, cut its body short, send too
// much or trickle, and every request is logged with its full URL.

#include <map>
#include <set>
#include <mutex>
#include <string>
#include <vector>

#include "cloud/http_client.hpp"
#include "support/fake_https_server.hpp"
#include "support/fake_mojang_version.hpp"

namespace test_support {

class FakeMojangMirror {
 public:
  explicit FakeMojangMirror(FakeMojangVersion version = generate_fake_version());

  const FakeMojangVersion& version() const { return version_; }
  // The test CA and a connect-to entry for every allowed host.
  cloud::HttpAgentConfig agent_config() const;
  cloud::HttpClient client(std::uint64_t timeout_seconds = 30) const;

  // The reply a published URL normally gets, for a test to change.
  FakeReply published_reply(const std::string& url) const;
  // Answers `url` with `reply` from now on (also a URL that was never published).
  void override_reply(const std::string& url, FakeReply reply);
  void fail_with_status(const std::string& url, int status);
  // Declares the published length but closes after `bytes` bytes.
  void cut_after(const std::string& url, std::size_t bytes);
  // Sends `extra` more bytes than the published file has.
  void send_extra(const std::string& url, std::size_t extra);
  // Sends the body in pieces with a pause before each.
  void trickle(const std::string& url, std::size_t piece_bytes, std::chrono::milliseconds pause);
  // Publishes changed bytes under a URL whose records stay as they were.
  void replace_content(const std::string& url, std::string bytes);

  // Full URLs ("https://host/path") of the requests so far, in order.
  std::vector<std::string> requested_urls() const;
  std::size_t request_count(const std::string& url) const;
  // How many connections the requests so far came over.
  std::size_t connection_count() const;

 private:
  void route(const std::string& url);
  FakeReply reply_for(const std::string& url) const;

  FakeMojangVersion version_;
  FakeHttpsServer server_;
  mutable std::mutex mutex_;
  std::map<std::string, FakeReply> overrides_;
};

// A reply of that status with an empty body.
FakeReply status_reply(int status);

// "https://host/path" split at the first '/' after the scheme.
std::pair<std::string, std::string> split_url(const std::string& url);

}  // namespace test_support
