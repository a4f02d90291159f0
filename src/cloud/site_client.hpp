#pragma once
// The client of the maker's site: its checked origin, a fallback origin that
// reaches the same server by its numeric address, the two HTTP clients every
// site call goes through, and the origin chosen once per run by a health probe.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cloud/http_client.hpp"
#include "platform/app_error.hpp"

namespace cloud {

// Compiled in from the build configuration; nothing at run time changes them.
extern const std::string_view kBuiltInSiteOrigin;
extern const std::string_view kBuiltInFallbackOrigin;

struct SiteConfig {
  std::string origin{kBuiltInSiteOrigin};
  std::string fallback_origin{kBuiltInFallbackOrigin};
  std::uint64_t api_timeout_seconds = 12;
  std::uint64_t download_timeout_seconds = 3600;
  std::uint64_t probe_timeout_seconds = 4;
  HttpAgentConfig http;  // tests only
};

class SiteClient {
 public:
  SiteClient(SiteClient&&) noexcept;
  SiteClient& operator=(SiteClient&&) noexcept;
  ~SiteClient();

  // The configured origin, without a final "/".
  const std::string& origin() const { return origin_; }
  const std::string& fallback_origin() const { return fallback_origin_; }
  // Carries the JSON API calls and the profile textures.
  const HttpClient& api_agent() const { return api_agent_; }
  // Carries the archive downloads.
  const HttpClient& download_agent() const { return download_agent_; }

  // The origin every call to the site uses. The first call, from any thread,
  // runs the health probe; callers arriving meanwhile wait for its choice,
  // which then holds for the life of the client.
  const std::string& effective_origin() const;

  std::uint64_t probe_timeout_seconds() const { return probe_timeout_seconds_; }
  const HttpAgentConfig& http_config() const { return http_config_; }

  struct ResolvedOrigin;

 private:
  friend Result<SiteClient> site_config_new(const SiteConfig& config);
  SiteClient(std::string origin, const SiteConfig& config);

  std::string origin_;
  HttpClient api_agent_;
  HttpClient download_agent_;
  std::string fallback_origin_;
  std::unique_ptr<ResolvedOrigin> resolved_origin_;
  std::uint64_t probe_timeout_seconds_;
  HttpAgentConfig http_config_;
};

// Builds the client from the built-in origins (tests pass their own). The
// origin must be "https://" and a host with an optional port; the fallback is
// not checked here.
Result<SiteClient> site_config_new(const SiteConfig& config = SiteConfig{});

// The health probe behind `effective_origin`: the configured origin when its
// "/health" answers 200 with a JSON object of at most 4096 bytes whose
// `status` is "ok", the fallback origin in every other case.
std::string probe_site_origin(const SiteClient& client);

}  // namespace cloud
