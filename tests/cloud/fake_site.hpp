#pragma once
// The site's two built-in origins served by fake HTTPS servers: URLs keep
// the built-in host names and only the connections are redirected.

#include <string>
#include <string_view>
#include <utility>

#include "cloud/site_client.hpp"
#include "support/fake_https_server.hpp"
#include "support/origin_address.hpp"
#include "support/test_ca.hpp"

namespace cloud_test {

using test_support::HostAndPort;
using test_support::host_of;

inline const std::string kOrigin{cloud::kBuiltInSiteOrigin};
inline const std::string kFallback{cloud::kBuiltInFallbackOrigin};

// The text with the site's two origins shown as "<site>" and "<fallback>",
// so golden files hold no build setting.
inline std::string with_origins_named(std::string text) {
  for (const auto& [origin, name] :
       {std::pair{kOrigin, "<site>"}, std::pair{kFallback, "<fallback>"}}) {
    for (auto at = text.find(origin); at != std::string::npos; at = text.find(origin, at)) {
      text.replace(at, origin.size(), name);
    }
  }
  return text;
}

struct FakeSite {
  test_support::FakeHttpsServer site{{host_of(kOrigin).host}};
  test_support::FakeHttpsServer fallback{{host_of(kFallback).host}};

  // The built-in origins, reached at the two fake servers.
  cloud::SiteConfig config() const {
    const HostAndPort site_host = host_of(kOrigin);
    const HostAndPort fallback_host = host_of(kFallback);
    cloud::SiteConfig config;
    config.probe_timeout_seconds = 2;  // short for the stall cases, ample for a local reply
    config.http.extra_ca_file = test_support::TestCa::shared().certificate_file();
    config.http.connect_to = {site.connect_to(site_host.host, site_host.port),
                              fallback.connect_to(fallback_host.host, fallback_host.port)};
    return config;
  }

  // A client whose probe finds the configured origin healthy.
  cloud::SiteClient healthy_client() {
    site.serve("GET", "/health", test_support::FakeReply::json(200, R"({"status":"ok"})"));
    return cloud::site_config_new(config()).value();
  }

  // Every request either server received, /health included.
  std::size_t request_count() const { return site.requests().size() + fallback.requests().size(); }
};

}  // namespace cloud_test
