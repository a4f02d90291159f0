/*
 * Serves a generated version from one server that answers for several hosts, and lets a test
 * replace the reply of a single URL. Routes are made per path; the responder rebuilds the full URL
 * from the Host header, looks in the overrides first, then in the published files, and otherwise
 * gives 404. The methods that alter content start from the published reply and store the result as
 * an override, so a later change to the same URL replaces the earlier one.
 */
#include "support/fake_mojang_mirror.hpp"

#include <algorithm>
#include <stdexcept>

#include "support/test_ca.hpp"

namespace test_support {

namespace {

// The hosts the launcher downloads game files from.
const std::vector<std::string>& mojang_hosts() {
  // Feeds both the certificate's names and the connect-to entries, so a host added here gets both.
  static const std::vector<std::string> hosts = {
      "launcher.mojang.com",      "launchermeta.mojang.com", "piston-meta.mojang.com",
      "piston-data.mojang.com",   "libraries.minecraft.net", "resources.download.minecraft.net",
      "maven.minecraftforge.net",
  };
  return hosts;
}

std::string url_of(const RecordedRequest& request) {
  // Uses the target, so a query shows in the logged URL, although replies are chosen without it.
  return "https://" + request.header("Host").value_or("") + request.target;
}

}  // namespace

FakeReply status_reply(int status) {
  FakeReply reply;
  reply.status = status;
  return reply;
}

std::pair<std::string, std::string> split_url(const std::string& url) {
  constexpr std::string_view scheme = "https://";
  if (!url.starts_with(scheme)) throw std::invalid_argument("not an https URL: " + url);
  const auto slash = url.find('/', scheme.size());
  if (slash == std::string::npos) return {url.substr(scheme.size()), "/"};
  return {url.substr(scheme.size(), slash - scheme.size()), url.substr(slash)};
}

FakeMojangMirror::FakeMojangMirror(FakeMojangVersion version)
    : version_(std::move(version)), server_(mojang_hosts()) {
  for (const auto& [url, bytes] : version_.files) route(url);
}

cloud::HttpAgentConfig FakeMojangMirror::agent_config() const {
  cloud::HttpAgentConfig config;
  config.extra_ca_file = TestCa::shared().certificate_file();
  for (const auto& host : mojang_hosts()) config.connect_to.push_back(server_.connect_to(host));
  return config;
}

cloud::HttpClient FakeMojangMirror::client(std::uint64_t timeout_seconds) const {
  return cloud::http_agent_with_timeout(timeout_seconds, agent_config());
}

// Routing a path again is harmless, since the new responder does the same as the one it replaces.
void FakeMojangMirror::route(const std::string& url) {
  const auto [host, path] = split_url(url);
  // One path may be published on several hosts; the Host header picks the file.
  server_.serve("GET", path, [this, path = path](const RecordedRequest& request) {
    return reply_for("https://" + request.header("Host").value_or("") + path);
  });
}

FakeReply FakeMojangMirror::reply_for(const std::string& url) const {
  {
    std::lock_guard lock(mutex_);
    if (const auto found = overrides_.find(url); found != overrides_.end()) return found->second;
  }
  if (!version_.files.contains(url)) return status_reply(404);
  return published_reply(url);
}

FakeReply FakeMojangMirror::published_reply(const std::string& url) const {
  // Throws std::out_of_range for a URL that was never published, and so do the methods that start
  // from this reply.
  return FakeReply::bytes(version_.files.at(url), "application/octet-stream");
}

void FakeMojangMirror::override_reply(const std::string& url, FakeReply reply) {
  {
    std::lock_guard lock(mutex_);
    overrides_[url] = std::move(reply);
  }
  // The override is stored before the route exists, so a URL new to the server does not answer 404
  // in between.
  route(url);
}

void FakeMojangMirror::fail_with_status(const std::string& url, int status) {
  override_reply(url, status_reply(status));
}

void FakeMojangMirror::cut_after(const std::string& url, std::size_t bytes) {
  FakeReply reply = published_reply(url);
  // The length is taken before the body shrinks: 100 bytes cut after 30 declare 100 and send 30. A
  // cut at or beyond the end sends the whole file.
  reply.declared_length = reply.body.size();
  reply.body.resize(std::min(bytes, reply.body.size()));
  override_reply(url, std::move(reply));
}

void FakeMojangMirror::send_extra(const std::string& url, std::size_t extra) {
  FakeReply reply = published_reply(url);
  // No length is declared, so Content-Length grows too: 100 bytes with 5 extra go out as a
  // complete reply of 105.
  reply.body += std::string(extra, 'x');
  override_reply(url, std::move(reply));
}

void FakeMojangMirror::trickle(const std::string& url, std::size_t piece_bytes,
                               std::chrono::milliseconds pause) {
  // A piece size of 0 sends the whole body at once, without the pause.
  FakeReply reply = published_reply(url);
  reply.piece_bytes = piece_bytes;
  reply.piece_pause = pause;
  override_reply(url, std::move(reply));
}

void FakeMojangMirror::replace_content(const std::string& url, std::string bytes) {
  // The version's own bytes stay as they were, so a later cut_after() on this URL cuts the
  // original content.
  FakeReply reply = published_reply(url);
  reply.body = std::move(bytes);
  override_reply(url, std::move(reply));
}

std::vector<std::string> FakeMojangMirror::requested_urls() const {
  std::vector<std::string> urls;
  for (const auto& request : server_.requests()) urls.push_back(url_of(request));
  return urls;
}

std::size_t FakeMojangMirror::request_count(const std::string& url) const {
  const auto urls = requested_urls();
  return static_cast<std::size_t>(std::ranges::count(urls, url));
}

}  // namespace test_support

namespace test_support {

std::size_t FakeMojangMirror::connection_count() const {
  // Counts distinct client ports, so a port taken again by a later connection is counted once.
  std::set<int> ports;
  for (const auto& request : server_.requests()) ports.insert(request.remote_port);
  return ports.size();
}

}  // namespace test_support
