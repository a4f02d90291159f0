/*
 * Checks the configured site address, builds the client around it and chooses between that address
 * and the fallback. site_config_new is the way in and refuses an origin that is not a bare HTTPS
 * host. The choice is put off until effective_origin is first called; it runs probe_site_origin
 * and keeps the answer in state shared by all threads that use the client.
 */
#include "cloud/site_client.hpp"

#include <mutex>

#include "storage/json.hpp"

namespace cloud {

const std::string_view kBuiltInSiteOrigin = TORVISH_SITE_ORIGIN;
const std::string_view kBuiltInFallbackOrigin = TORVISH_SITE_FALLBACK_ORIGIN;

namespace {

constexpr std::string_view kScheme = "https://";
constexpr std::size_t kHealthReplyLimit = 4096;

// What may follow the scheme: visible ASCII without the bytes that would
// start a path, query, fragment or user information.
bool is_host_and_port(std::string_view rest) {
  if (rest.empty()) return false;
  for (const char c : rest) {
    if (c < '!' || c > '~' || c == '#' || c == '/' || c == '?' || c == '@') return false;
  }
  return true;
}

}  // namespace

// A once_flag can be neither copied nor moved, so it sits behind a pointer; that is what lets the
// client itself be moved.
struct SiteClient::ResolvedOrigin {
  std::once_flag once;
  std::string value;
};

SiteClient::SiteClient(std::string origin, const SiteConfig& config)
    : origin_(std::move(origin)),
      api_agent_(http_agent_with_timeout(config.api_timeout_seconds, config.http)),
      download_agent_(http_agent_with_timeout(config.download_timeout_seconds, config.http)),
      fallback_origin_(config.fallback_origin),
      resolved_origin_(std::make_unique<ResolvedOrigin>()),
      probe_timeout_seconds_(config.probe_timeout_seconds),
      http_config_(config.http) {}

// Defaulted here, not in the header, because destroying the unique_ptr needs ResolvedOrigin to be
// a complete type.
SiteClient::SiteClient(SiteClient&&) noexcept = default;
SiteClient& SiteClient::operator=(SiteClient&&) noexcept = default;
SiteClient::~SiteClient() = default;

Result<SiteClient> site_config_new(const SiteConfig& config) {
  std::string_view origin = config.origin;
  while (origin.ends_with('/')) origin.remove_suffix(1);
  if (!origin.starts_with(kScheme)) return fail("Адрес сайта должен использовать HTTPS.");
  if (!is_host_and_port(origin.substr(kScheme.size()))) {
    return fail("Ожидался адрес сайта без пути.");
  }
  return SiteClient(std::string(origin), config);
}

const std::string& SiteClient::effective_origin() const {
  ResolvedOrigin& resolved = *resolved_origin_;
  // The probe must read origin() and not effective_origin(), which would enter this same call_once
  // again and never finish.
  std::call_once(resolved.once, [&] { resolved.value = probe_site_origin(*this); });
  return resolved.value;
}

std::string probe_site_origin(const SiteClient& client) {
  const HttpClient probe =
      http_agent_with_timeout(client.probe_timeout_seconds(), client.http_config());
  auto reply = probe.fetch(HttpRequest::get(client.origin() + "/health"), kHealthReplyLimit);
  // An unreachable site, another status and a body that failed to arrive all count as unhealthy;
  // none of them is reported as an error.
  if (!reply || reply->head.status != 200 || !reply->body) return client.fallback_origin();
  auto health = storage::parse_json(*reply->body);
  if (!health || !health->is_object()) return client.fallback_origin();
  const auto status = health->find("status");
  if (status == health->end() || !status->is_string() || status->get<std::string>() != "ok") {
    return client.fallback_origin();
  }
  return client.origin();
}

}  // namespace cloud
