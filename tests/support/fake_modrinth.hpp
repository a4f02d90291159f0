#pragma once
// Modrinth for tests: its API answering the CustomSkinLoader version list
// with a canned reply, and its CDN serving the files the list points to, on
// two fake HTTPS servers reached under their real host names. Both count
// their requests, so a test can tell that nothing was asked.

#include <cstddef>
#include <string>
#include <vector>

#include "storage/json.hpp"
#include "support/fake_https_server.hpp"

namespace test_support {

class FakeModrinth {
 public:
  static constexpr const char* kVersionListPath = "/v2/project/idMHQ4n2/version";

  // Answers an empty list until a test says otherwise.
  FakeModrinth();

  // The reply to the version list from now on, whatever the query.
  void set_version_list(FakeReply reply);
  void set_versions(const storage::JsonValue& list);

  // Serves `bytes` on the CDN at "/data/idMHQ4n2/versions/<version>/<name>"
  // and returns the file's full URL.
  std::string publish(const std::string& version, const std::string& name,
                      const std::string& bytes);

  // A compatible release (type "release", no dependency) of these versions
  // and loaders offering one primary file of `bytes` at `url`.
  static storage::JsonValue release(const std::string& number,
                                    std::vector<std::string> game_versions,
                                    std::vector<std::string> loaders, const std::string& url,
                                    const std::string& bytes);

  std::vector<RecordedRequest> version_list_requests() const;
  std::vector<RecordedRequest> cdn_requests() const { return cdn.requests(); }
  std::size_t request_count() const { return api.requests().size() + cdn.requests().size(); }

  // Connect-to entries for both hosts; the test CA is the caller's to add.
  std::vector<std::string> connect_to() const;

  FakeHttpsServer api{{"api.modrinth.com"}};
  FakeHttpsServer cdn{{"cdn.modrinth.com"}};
};

}  // namespace test_support
