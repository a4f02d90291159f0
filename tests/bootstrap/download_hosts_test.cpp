/*
 * Holds is_allowed_download_url to an exact match: each listed host passes over https with a path,
 * and near misses are refused.
 */
#include "bootstrap/download_hosts.hpp"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(DownloadHosts, EveryAllowedHostPassesWithAPath) {
  for (std::string_view host : bootstrap::kAllowedDownloadHosts) {
    const std::string origin = "https://" + std::string(host);
    EXPECT_TRUE(bootstrap::is_allowed_download_url(origin + "/")) << host;
    EXPECT_TRUE(bootstrap::is_allowed_download_url(origin + "/a/b.jar")) << host;
    // The slash after the host is required, even when nothing follows it.
    EXPECT_FALSE(bootstrap::is_allowed_download_url(origin)) << host;
  }
}

TEST(DownloadHosts, RefusedAddresses) {
  // Near misses include an allowed name used as the start or the end of a longer host, and a
  // backslash, which some URL parsers read as a slash.
  const char* refused[] = {
      "",
      "https://",
      "https:/",
      "HTTPS://piston-meta.mojang.com/x",
      "http://piston-meta.mojang.com/x",
      "https://piston-meta.mojang.com:443/x",
      "https://user@piston-meta.mojang.com/x",
      "https://Piston-Meta.mojang.com/x",
      "https://piston-meta.mojang.com./x",
      "https://evil.piston-meta.mojang.com/x",
      "https://piston-meta.mojang.com.evil/x",
      "https://example.com/x",
      "https://piston-meta.mojang.com/x?y",
      "https://piston-meta.mojang.com/x#y",
      "https://piston-meta.mojang.com/x@y",
      "https://piston-meta.mojang.com/x\\y",
      "https://piston-meta.mojang.com\\x",
  };
  for (const char* url : refused) EXPECT_FALSE(bootstrap::is_allowed_download_url(url)) << url;
}

}  // namespace
