/*
 * Builds in memory a set of files that refer to each other by URL, size and SHA-1: a version
 * manifest leading to the version's JSON, assets, libraries and client, and a runtime index
 * leading to one runtime per platform. Each parent holds its children's digests, so everything is
 * published from the leaves up, and a change to a child must be made before its parent is written
 * out. File contents come from a seeded generator, so the same options give the same bytes, apart
 * from the Java script, which depends on the machine.
 */
#include "support/fake_mojang_version.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/digest.hpp"

namespace test_support {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr char kMeta[] = "https://piston-meta.mojang.com";
constexpr char kData[] = "https://piston-data.mojang.com";
constexpr char kLibraries[] = "https://libraries.minecraft.net";
constexpr char kResources[] = "https://resources.download.minecraft.net";

// Writes into the version it was given, which must outlive it. Publishing to the same URL twice
// keeps the later bytes.
class Builder {
 public:
  explicit Builder(FakeMojangVersion& out) : out_(out) {}

  // Publishes bytes at a URL and gives the Download record of them.
  Json publish(const std::string& url, std::string bytes) {
    // The record must be made before the bytes are moved into the map.
    Json record = {{"sha1", sha1_hex(bytes)}, {"size", bytes.size()}, {"url", url}};
    out_.files[url] = std::move(bytes);
    return record;
  }
  // Publishes under a URL that names the content's digest, as Mojang does.
  Json publish_object(const std::string& prefix, const std::string& suffix, std::string bytes) {
    // The digest goes between prefix and suffix, as in "/v1/objects/", the SHA-1, then
    // "/client.jar". Equal content with an equal suffix therefore lands on one URL.
    const std::string url = fmt::format("{}/{}{}", prefix, sha1_hex(bytes), suffix);
    return publish(url, std::move(bytes));
  }

 private:
  FakeMojangVersion& out_;
};

std::string java_script() {
  const std::string java = machine_java_path();
  // `exec` replaces the shell, so the process started from this script becomes Java itself and its
  // exit code is Java's. With no path found, the shell looks for "java" on its PATH.
  return fmt::format("#!/bin/sh\nexec '{}' \"$@\"\n", java.empty() ? "java" : java);
}

// Publishes the runtime's files as it goes and returns the manifest, which the caller has yet to
// publish. A key other than "linux" gets the Windows layout.
Json runtime_manifest(Builder& builder, const std::string& key, const FakeVersionOptions& options) {
  const bool linux_layout = key == "linux";
  Json files = Json::object();
  auto directory = [&](const std::string& path) { files[path] = {{"type", "directory"}}; };
  auto file = [&](const std::string& path, std::string bytes, bool executable) {
    Json raw = builder.publish_object(std::string(kData) + "/v1/objects", "", std::move(bytes));
    files[path] = {{"type", "file"}, {"executable", executable}, {"downloads", {{"raw", raw}}}};
  };
  directory("bin");
  directory("lib");
  directory("legal");
  directory("legal/java.base");
  // Same seed for both platforms, so they share one published object.
  file("lib/modules", generated_bytes(900, 4096), false);
  file("legal/java.base/LICENSE", "GPLv2 with the Classpath Exception\n", false);
  if (linux_layout) {
    file("bin/java", java_script(), true);
    file("lib/libjli.so", generated_bytes(901, 700), false);
    directory("legal/java.desktop");
    // The target is relative to the link's own directory, so this leads to
    // "legal/java.base/LICENSE".
    files["legal/java.desktop/LICENSE"] = {{"type", "link"}, {"target", "../java.base/LICENSE"}};
  } else {
    file("bin/javaw.exe", generated_bytes(902, 800), true);
    file("bin/java.exe", generated_bytes(903, 800), true);
  }
  // Runs last, so an edit can change any entry and is still covered by the digest of the published
  // manifest.
  if (options.edit_runtime_files) options.edit_runtime_files(files, key);
  return Json{{"files", files}};
}

}  // namespace

std::uint64_t FakeMojangVersion::total_bytes() const {
  std::uint64_t total = 0;
  // Counts all published content: the JSON documents and the runtimes of both platforms as well as
  // the game's files.
  for (const auto& [url, bytes] : files) total += bytes.size();
  return total;
}

Json download_record(const FakeMojangVersion& version, const std::string& url) {
  const std::string& bytes = version.bytes(url);
  return {{"sha1", sha1_hex(bytes)}, {"size", bytes.size()}, {"url", url}};
}

// Tries JAVA_HOME, then each PATH entry in order, and gives an empty string if neither has a Java.
// The path comes back with symbolic links resolved.
std::string machine_java_path() {
  // Passing an error code keeps a missing or unreadable path from throwing, so the search goes on.
  std::error_code error;
  if (const char* home = std::getenv("JAVA_HOME"); home != nullptr && *home != '\0') {
    const fs::path java = fs::path(home) / "bin" / "java";
    if (fs::is_regular_file(java, error)) return fs::canonical(java, error).string();
  }
  const char* path = std::getenv("PATH");
  std::string_view rest = path == nullptr ? "" : path;
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    // Without a colon, substr takes all that is left, so the last entry is still tried before the
    // loop breaks. "/a:/b" tries "/a/java", then "/b/java".
    const fs::path java = fs::path(rest.substr(0, colon)) / "java";
    if (fs::is_regular_file(java, error)) return fs::canonical(java, error).string();
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}

// The same seed gives the same stream, so a shorter result is the beginning of a longer one.
std::string generated_bytes(std::uint64_t seed, std::uint64_t length) {
  std::string bytes(length, '\0');
  // xorshift64*, seeded so that no two seeds give the same stream.
  std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull;
  std::uint64_t word = 0;
  for (std::uint64_t i = 0; i < length; ++i) {
    if (i % 8 == 0) {
      state ^= state >> 12;
      state ^= state << 25;
      state ^= state >> 27;
      word = state * 0x2545F4914F6CDD1Dull;
    }
    // Each word is used up over eight bytes, lowest first: byte 10 takes bits 16 to 23 of the
    // second word. Shifting keeps the result independent of the machine's byte order.
    bytes[i] = static_cast<char>(word >> (8 * (i % 8)));
  }
  return bytes;
}

std::string sha1_hex(std::string_view bytes) {
  return platform::hex_digest(platform::DigestKind::sha1, bytes);
}

FakeMojangVersion generate_fake_version(const FakeVersionOptions& options) {
  FakeMojangVersion out;
  Builder builder(out);
  const std::string objects = std::string(kData) + "/v1/objects";

  // Asset index and objects.
  Json asset_objects = Json::object();
  for (std::size_t i = 0; i < options.asset_count; ++i) {
    // Asset seeds start at 1,000,000 and library seeds at 2,000,000, which keeps the two apart for
    // up to a million assets.
    std::string bytes = generated_bytes(1'000'000 + i, options.asset_size(i));
    const std::string hash = sha1_hex(bytes);
    asset_objects[fmt::format("minecraft/sounds/sound{}.ogg", i)] = {{"hash", hash},
                                                                     {"size", bytes.size()}};
    // An object lies under the first two digits of its hash: one beginning "ab12" goes in "/ab/".
    // The hash was taken above because the bytes are moved away here.
    builder.publish(fmt::format("{}/{}/{}", kResources, hash.substr(0, 2), hash), std::move(bytes));
  }
  Json asset_index = builder.publish_object(std::string(kMeta) + "/v1/packages",
                                            "/" + options.asset_index_id + ".json",
                                            Json{{"objects", asset_objects}}.dump());
  // Added after publishing, so the id stands in the version's reference to the index and not in
  // the index itself.
  asset_index["id"] = options.asset_index_id;

  // Libraries: plain jars, then one with natives for both systems.
  Json libraries = Json::array();
  for (std::size_t i = 0; i < options.library_count; ++i) {
    const std::string path = fmt::format("com/example/lib{0}/1.0/lib{0}-1.0.jar", i);
    Json artifact = builder.publish(fmt::format("{}/{}", kLibraries, path),
                                    generated_bytes(2'000'000 + i, options.library_size(i)));
    artifact["path"] = path;
    libraries.push_back({{"name", fmt::format("com.example:lib{}:1.0", i)},
                         {"downloads", {{"artifact", artifact}}}});
  }
  Json classifiers = Json::object();
  for (const char* key : {"natives-linux", "natives-windows-64"}) {
    const std::string path = fmt::format("com/example/native/1.0/native-1.0-{}.jar", key);
    // Without a given jar the seed is the path's length, 51 for Linux and 56 for Windows, so the
    // two jars differ. A given jar is used for both.
    Json classifier =
        builder.publish(fmt::format("{}/{}", kLibraries, path),
                        options.natives_jar.value_or(generated_bytes(path.size(), 512)));
    classifier["path"] = path;
    classifiers[key] = classifier;
  }
  // This library has no plain artifact, only natives. The Windows name matches a classifier above
  // only when `${arch}` becomes "64".
  libraries.push_back(
      {{"name", "com.example:native:1.0"},
       {"downloads", {{"classifiers", classifiers}}},
       {"natives", {{"linux", "natives-linux"}, {"windows", "natives-windows-${arch}"}}}});

  Json client = builder.publish_object(objects, "/client.jar",
                                       options.client_jar.value_or(generated_bytes(3, 2048)));
  Json log_config = builder.publish_object(objects, "/client-1.12.xml",
                                           "<Configuration status=\"WARN\"></Configuration>\n");
  log_config["id"] = "client-1.12.xml";

  Json version = {
      {"id", options.id},
      {"type", "release"},
      {"mainClass", "net.minecraft.client.main.Main"},
      {"assets", options.asset_index_id},
      {"assetIndex", asset_index},
      {"downloads", {{"client", client}}},
      {"libraries", libraries},
      {"logging",
       {{"client",
         {{"argument", "-Dlog4j.configurationFile=${path}"},
          {"file", log_config},
          {"type", "log4j2-xml"}}}}},
      {"javaVersion", {{"component", options.java_component}, {"majorVersion", 21}}},
      {"arguments",
       {{"game",
         {"--username", "${auth_player_name}", "--version", "${version_name}", "--gameDir",
          "${game_directory}", "--assetsDir", "${assets_root}", "--assetIndex",
          "${assets_index_name}"}},
        {"jvm", {"-Djava.library.path=${natives_directory}", "-cp", "${classpath}"}}}},
  };
  if (options.quick_play) {
    // Goes in as an object among plain strings: its two values apply only where the quick-play
    // feature is on.
    version["arguments"]["game"].push_back(
        {{"rules", {{{"action", "allow"}, {"features", {{"is_quick_play_singleplayer", true}}}}}},
         {"value", {"--quickPlaySingleplayer", "${quickPlaySingleplayer}"}}});
  }
  // Written out only now, since the digest must cover the quick-play argument too.
  Json version_record = builder.publish_object(std::string(kMeta) + "/v1/packages",
                                               "/" + options.id + ".json", version.dump());
  out.version_json_url = version_record["url"];

  out.manifest_url = std::string(kMeta) + "/mc/game/version_manifest_v2.json";
  // The only version listed is named as both the latest release and the latest snapshot.
  const Json manifest = {{"latest", {{"release", options.id}, {"snapshot", options.id}}},
                         {"versions",
                          {{{"id", options.id},
                            {"type", "release"},
                            {"url", out.version_json_url},
                            {"sha1", version_record["sha1"]}}}}};
  builder.publish(out.manifest_url, manifest.dump());

  // The runtime index lists one release of the component for each platform.
  Json index = Json::object();
  for (const std::string key : {"linux", "windows-x64"}) {
    // The inner call publishes the runtime's files first; then the manifest itself is published,
    // and its record goes into the index below.
    Json record = builder.publish_object(std::string(kMeta) + "/v1/packages", "/manifest.json",
                                         runtime_manifest(builder, key, options).dump());
    out.runtime_manifest_urls[key] = record["url"];
    index[key] = {{options.java_component,
                   {{{"availability", {{"group", 1}, {"progress", 100}}},
                     {"manifest", record},
                     {"version", {{"name", "21.0.3"}}}}}}};
  }
  out.runtime_index_url =
      std::string(kMeta) +
      "/v1/products/java-runtime/2ec0cc96c44e5a76b9c8b7c39df7210883d12871/all.json";
  // Comes before the index is published, so the edit is served. The manifests and the URLs noted
  // above are already fixed by then.
  if (options.edit_runtime_index) options.edit_runtime_index(index);
  builder.publish(out.runtime_index_url, index.dump());
  return out;
}

}  // namespace test_support
