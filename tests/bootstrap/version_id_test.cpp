#include "bootstrap/version_id.hpp"

#include <gtest/gtest.h>

namespace {

using Loader = bootstrap::VersionIdLoader;
using bootstrap::VersionIdParts;

TEST(SplitVersionId, NamesTheMinecraftVersionAndTheLoader) {
  const std::pair<const char*, VersionIdParts> cases[] = {
      {"1.21.1", {"1.21.1", Loader::none, ""}},
      {"1.20.1-forge-47.2.0", {"1.20.1", Loader::forge, "47.2.0"}},
      {"fabric-loader-0.16.9-1.21.1", {"1.21.1", Loader::fabric, "0.16.9"}},
      {"torvish-fabric-0.16.9-1.21.1", {"1.21.1", Loader::fabric, "0.16.9"}},
      // The Minecraft version is everything after the first '-' behind the prefix.
      {"fabric-loader-0.16.9-1.21-pre1", {"1.21-pre1", Loader::fabric, "0.16.9"}},
      // An empty loader version is passed on as it is.
      {"fabric-loader--1.21.1", {"1.21.1", Loader::fabric, ""}},
      // Without a '-' behind the prefix the id is a plain version.
      {"fabric-loader-0.16.9", {"fabric-loader-0.16.9", Loader::none, ""}},
      {"torvish-fabric-0.16.9", {"torvish-fabric-0.16.9", Loader::none, ""}},
      // "-forge-" wins over a Fabric prefix, and its first occurrence splits.
      {"fabric-loader-1-forge-2", {"fabric-loader-1", Loader::forge, "2"}},
      {"1.20.1-forge-47-forge-1", {"1.20.1", Loader::forge, "47-forge-1"}},
      {"1.20.1-forge-", {"1.20.1", Loader::forge, ""}},
      {"-forge-47.2.0", {"", Loader::forge, "47.2.0"}},
      // Prefixes are matched exactly, at the start only.
      {"Fabric-loader-0.16.9-1.21.1", {"Fabric-loader-0.16.9-1.21.1", Loader::none, ""}},
      {"x-fabric-loader-0.16.9-1.21.1", {"x-fabric-loader-0.16.9-1.21.1", Loader::none, ""}},
      {"1.20.1-Forge-47.2.0", {"1.20.1-Forge-47.2.0", Loader::none, ""}},
      {"", {"", Loader::none, ""}},
  };
  for (const auto& [id, parts] : cases) {
    EXPECT_EQ(bootstrap::split_version_id(id), parts) << id;
  }
}

}  // namespace
