/*
 * Runs the profile check against a real temporary folder laid out like a Minecraft directory, with
 * version documents under versions and jars under libraries. The setup leaves a generated Fabric
 * profile that passes; the tests then rewrite documents or disturb files and ask again. The answer
 * is a plain bool, so a broken parent chain, a malformed library list and an absent jar all look
 * the same to the caller.
 */
#include "skin_install/runtime_profile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "storage/json.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using storage::JsonValue;

constexpr const char* kFabricId = "torvish-fabric-0.16.9-1.21.1";
constexpr const char* kLoaderJar = "net/fabricmc/fabric-loader/0.16.9/fabric-loader-0.16.9.jar";
constexpr const char* kAsmJar = "org/ow2/asm/asm/9.6/asm-9.6.jar";

// A plain version 1.21.1 and a generated Fabric profile on top of it whose two
// libraries are in place.
class RuntimeProfileIntact : public ::testing::Test {
 protected:
  void SetUp() override {
    write_profile("1.21.1", {{"id", "1.21.1"}, {"mainClass", "net.minecraft.client.main.Main"}});
    write_profile(kFabricId, fabric_profile(fabric_libraries()));
    test_support::write_file(dir / "libraries" / kLoaderJar, "loader");
    test_support::write_file(dir / "libraries" / kAsmJar, "asm");
  }

  static JsonValue fabric_libraries() {
    return JsonValue::array(
        {{{"name", "net.fabricmc:fabric-loader:0.16.9"}}, {{"name", "org.ow2.asm:asm:9.6"}}});
  }
  // The id inside the document differs from kFabricId, the name it is stored under, and the
  // profile still has to count as intact.
  static JsonValue fabric_profile(JsonValue libraries) {
    return {{"id", "fabric-loader-0.16.9-1.21.1"},
            {"inheritsFrom", "1.21.1"},
            {"libraries", std::move(libraries)}};
  }
  void write_profile(const std::string& id, const JsonValue& document) const {
    test_support::write_file(dir / "versions" / id / (id + ".json"), document.dump());
  }
  bool intact(const std::string& id = kFabricId) const {
    return skin_install::runtime_profile_intact(dir.path(), id);
  }

  test_support::TempDir dir;
};

TEST_F(RuntimeProfileIntact, AGeneratedProfileWithEveryLibraryInPlaceIsIntact) {
  EXPECT_TRUE(intact());
  // The files are looked up, not read: any content will do.
  test_support::write_file(dir / "libraries" / kAsmJar, "");
  EXPECT_TRUE(intact());
}

TEST_F(RuntimeProfileIntact, OtherProfilesNeedOnlyALoadingChain) {
  write_profile("1.20.1-forge-47.2.0",
                {{"inheritsFrom", "1.20.1"}, {"libraries", JsonValue::array()}});
  // No library of a plain or Forge profile is looked at.
  write_profile("1.21.1-custom",
                {{"inheritsFrom", "1.21.1"}, {"libraries", {{{"name", "missing:lib:1.0"}}}}});
  EXPECT_TRUE(intact("1.21.1"));
  EXPECT_TRUE(intact("1.21.1-custom"));
  EXPECT_FALSE(intact("1.20.1-forge-47.2.0"));  // its parent is missing
  EXPECT_FALSE(intact("1.19"));
  EXPECT_FALSE(intact("bad id"));
}

// Each document keeps a valid parent, so a false answer comes from the library list. Where a row
// has two entries, the good asm entry stands first, which catches a check that stops at the first
// library it finds.
TEST_F(RuntimeProfileIntact, AGeneratedProfileMissingALibraryOrItsListIsNot) {
  const struct {
    const char* name;
    JsonValue libraries;
  } cases[] = {
      {"empty list", JsonValue::array()},
      {"not a list", JsonValue::object()},
      {"library without a name", JsonValue::array({{{"name", "org.ow2.asm:asm:9.6"}},
                                                   {{"url", "https://maven.fabricmc.net/"}}})},
      {"name that is not text", JsonValue::array({{{"name", 5}}})},
      {"library that is not an object", JsonValue::array({"org.ow2.asm:asm:9.6"})},
      {"name that is not a library name", JsonValue::array({{{"name", "org.ow2.asm:asm"}}})},
      {"library file missing", JsonValue::array({{{"name", "org.ow2.asm:asm:9.6"}},
                                                 {{"name", "org.ow2.asm:asm-tree:9.6"}}})},
  };
  for (const auto& c : cases) {
    write_profile(kFabricId, fabric_profile(c.libraries));
    EXPECT_FALSE(intact()) << c.name;
  }
  write_profile(kFabricId, {{"inheritsFrom", "1.21.1"}});
  EXPECT_FALSE(intact()) << "no libraries member";
}

TEST_F(RuntimeProfileIntact, LibraryFilesAreLookedUpThroughLinksButAFolderIsNoFile) {
  // The path has to be cleared first, since create_symlink() fails on an existing name.
  fs::remove(dir / "libraries" / kAsmJar);
  fs::create_symlink(dir / "libraries" / kLoaderJar, dir / "libraries" / kAsmJar);
  EXPECT_TRUE(intact());

  // remove() deletes the link and not its target, so the loader jar stays in place and the next
  // answer depends on the asm path alone.
  fs::remove(dir / "libraries" / kAsmJar);
  fs::create_directory(dir / "libraries" / kAsmJar);
  EXPECT_FALSE(intact());

  fs::remove(dir / "libraries" / kAsmJar);
  // The link itself exists but leads nowhere, so following it finds no file.
  fs::create_symlink(dir / "libraries" / "nowhere.jar", dir / "libraries" / kAsmJar);
  EXPECT_FALSE(intact());
}

TEST_F(RuntimeProfileIntact, AGeneratedProfileWhoseParentIsGoneIsNot) {
  fs::remove_all(dir / "versions" / "1.21.1");
  EXPECT_FALSE(intact());
}

}  // namespace
