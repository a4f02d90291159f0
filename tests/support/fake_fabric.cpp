/*
 * Stands in for the Fabric metadata service and Maven repository, using one fake server for each
 * and a single pair of game and loader versions. Construction publishes two jars with their
 * digests, the loader list and a profile that names those jars. Tests can then serve other files
 * or profile text, and connect_to pairs each fake with the host name it stands for.
 */
#include "support/fake_fabric.hpp"

#include "platform/digest.hpp"

namespace test_support {

using storage::JsonValue;

FakeFabric::FakeFabric(std::string minecraft_version, std::string loader)
    : minecraft_version_(std::move(minecraft_version)), loader_(std::move(loader)) {
  serve_defaults();
}

// The library names must agree with the paths in serve_defaults: "org.ow2.asm:asm:9.6" is the jar
// at org/ow2/asm/asm/9.6/asm-9.6.jar. Its size of 9 is the length of "asm bytes".
JsonValue FakeFabric::profile(const std::string& minecraft_version, const std::string& loader) {
  return {
      {"id", "fabric-loader-" + loader + "-" + minecraft_version},
      {"inheritsFrom", minecraft_version},
      {"releaseTime", "2024-11-20T14:36:08+0000"},
      {"type", "release"},
      {"mainClass", "net.fabricmc.loader.impl.launch.knot.KnotClient"},
      {"arguments",
       {{"game", JsonValue::array()}, {"jvm", {"-DFabricMcEmu= net.minecraft.client.main.Main "}}}},
      {"libraries",
       {{{"name", "net.fabricmc:fabric-loader:" + loader}, {"url", kMavenBase}},
        {{"name", "org.ow2.asm:asm:9.6"}, {"url", kMavenBase}, {"size", 9}}}},
  };
}

std::string FakeFabric::profile_path() const {
  return "/v2/versions/loader/" + minecraft_version_ + "/" + loader_ + "/profile/json";
}

void FakeFabric::serve_defaults() {
  publish({"net/fabricmc/fabric-loader/" + loader_ + "/fabric-loader-" + loader_ + ".jar",
           "loader bytes"});
  publish({"org/ow2/asm/asm/9.6/asm-9.6.jar", "asm bytes"});
  metadata.serve("GET", "/v2/versions/loader",
                 FakeReply::json(200, R"([{"version":")" + loader_ + R"(","stable":true}])"));
  serve_profile_text(profile(minecraft_version_, loader_).dump());
}

void FakeFabric::publish(const MavenFile& file) {
  maven.serve("GET", "/" + file.path, FakeReply::bytes(file.bytes, "application/java-archive"));
  // The digest is computed from the given bytes, so it fits whatever content is published. The
  // newline after it is not part of the digest.
  maven.serve(
      "GET", "/" + file.path + ".sha512",
      FakeReply::bytes(platform::hex_digest(platform::DigestKind::sha512, file.bytes) + "\n",
                       "text/plain"));
}

// Takes text rather than a JSON value, so a broken profile can be served too.
void FakeFabric::serve_profile_text(std::string text) {
  metadata.serve("GET", profile_path(), FakeReply::json(200, std::move(text)));
}

std::vector<std::string> FakeFabric::connect_to() const {
  return {metadata.connect_to("meta.fabricmc.net"), maven.connect_to("maven.fabricmc.net")};
}

}  // namespace test_support
