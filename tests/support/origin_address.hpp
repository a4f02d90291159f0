#pragma once
// The host and port of an "https://host[:port]" origin, for tests that send
// the connections of a built-in origin to a fake server.

#include <cstdint>
#include <string>
#include <string_view>

namespace test_support {

struct HostAndPort {
  std::string host;
  std::uint16_t port = 443;
};

inline HostAndPort host_of(std::string_view origin) {
  std::string_view rest = origin.substr(origin.find("://") + 3);
  while (rest.ends_with('/')) rest.remove_suffix(1);
  const auto colon = rest.rfind(':');
  if (colon == std::string_view::npos) return {std::string(rest), 443};
  return {std::string(rest.substr(0, colon)),
          static_cast<std::uint16_t>(std::stoi(std::string(rest.substr(colon + 1))))};
}

}  // namespace test_support
