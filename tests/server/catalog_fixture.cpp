/*
 * Sets up a LocalService that talks to a fake site and a fake Modrinth and works on a small
 * made-up game folder. A test publishes maps through publish, which returns the archive's SHA-256;
 * that digest is then the key for the stored bytes and for the paths of the instance, saved worlds
 * and cached download. The request counters tell how often the service went to the site.
 * tree_snapshot and names_starting turn folders into plain values that tests can compare.
 */
#include "catalog_fixture.hpp"

#include <algorithm>
#include <stdexcept>

#include "platform/digest.hpp"
#include "storage/json.hpp"
#include "support/test_ca.hpp"

namespace server_test {

namespace fs = std::filesystem;
using storage::JsonValue;
using test_support::FakeModrinth;
using test_support::FakeReply;

CatalogFixture::CatalogFixture() : CatalogFixture(true) {}

// The fake site still exists in this form, but the service's options are left without a client for
// it.
std::unique_ptr<CatalogFixture> CatalogFixture::without_site() {
  return std::unique_ptr<CatalogFixture>(new CatalogFixture(false));
}

// The game files and the published mod are put in place before the service is made, and the
// options are complete before they are moved into it.
CatalogFixture::CatalogFixture(bool with_site) {
  test_support::write_file(minecraft / "versions/1.20.1/1.20.1.json",
                           JsonValue{{"id", "1.20.1"},
                                     {"mainClass", "net.minecraft.client.main.Main"},
                                     {"libraries", JsonValue::array()}}
                               .dump());
  // inheritsFrom must name the version written above, since this file gives neither a main class
  // nor the parent's libraries.
  test_support::write_file(
      minecraft / "versions" / kForgeVersion / (std::string(kForgeVersion) + ".json"),
      JsonValue{{"id", kForgeVersion},
                {"inheritsFrom", "1.20.1"},
                {"libraries", {{{"name", "net.minecraftforge:fmlloader:1.20.1-47.2.0"}}}}}
          .dump());
  const std::string jar = "CustomSkinLoader for Forge";
  const std::string url = modrinth.publish("f1", "CustomSkinLoader_Forge-14.28.jar", jar);
  // The release is built from the same URL and bytes that were published, so its description
  // agrees with the file being served.
  modrinth.set_versions(
      JsonValue::array({FakeModrinth::release("14.28-forge", {"1.20.1"}, {"forge"}, url, jar)}));

  ServiceOptions options;
  options.managed = false;
  if (with_site) options.site = site.client();
  options.jobs.skin_loader.agent.extra_ca_file = test_support::TestCa::shared().certificate_file();
  options.jobs.skin_loader.agent.connect_to = modrinth.connect_to();
  options.jobs.unpack.workers = 2;
  // The lambda holds its own copy of the counter pointer and does not go through the fixture.
  options.jobs.unpack.on_digest_read = [counter = unpack_digest_bytes_](std::size_t bytes) {
    *counter += bytes;
  };
  // Only the address is handed over, so `files` has to live as long as the service uses it.
  options.jobs.files = &files;
  service = std::make_unique<LocalService>(std::move(options));
  service->state().settings.with([&](settings::Settings& value) { value.minecraft = minecraft.path(); });
}

std::string CatalogFixture::publish(const std::string& map_id,
                                    std::vector<test_support::ZipItem> items,
                                    std::optional<std::uint32_t> revision) {
  // The manifest goes in front of the caller's items, so each published archive has one and it is
  // the first entry.
  items.insert(items.begin(),
               {"harbor.json", JsonValue{{"name", "Карта " + map_id}, {"version", kForgeVersion}}.dump()});
  // The number is the count of different archives so far. Publishing identical content twice does
  // not raise it, so a scratch file may be overwritten later; by then its bytes are already in
  // memory.
  const fs::path file = scratch_ / ("archive-" + std::to_string(archives_.size()) + ".zip");
  test_support::write_zip(file, items);
  std::string bytes = test_support::read_file(file);
  // Taken from the finished file, so the digest in the description, in the download path and in
  // the return value is that of the bytes served.
  const std::string sha256 = platform::hex_digest(platform::DigestKind::sha256, bytes);
  JsonValue published{{"sha256", sha256}, {"bytes", bytes.size()}};
  if (revision) published["revision"] = *revision;
  site.add_map({{"id", map_id}, {"sha256", sha256}, {"name", "Карта " + map_id}}, published);
  site.server().serve("GET", "/packs/" + sha256 + ".zip",
                      FakeReply::bytes(bytes, "application/zip"));
  // Moved only here, after the reply above has been built from the same string.
  archives_[sha256] = std::move(bytes);
  return sha256;
}

const std::string& CatalogFixture::archive_bytes(const std::string& sha256) const {
  // Throws std::out_of_range for a digest that was never published.
  return archives_.at(sha256);
}

fs::path CatalogFixture::map_folder(const std::string& map_id) const {
  return base() / "maps" / map_id;
}
fs::path CatalogFixture::instance(const std::string& map_id, const std::string& sha256) const {
  return map_folder(map_id) / "instances" / sha256;
}
fs::path CatalogFixture::saved_worlds(const std::string& map_id, const std::string& sha256) const {
  return map_folder(map_id) / "saved-worlds" / sha256;
}
fs::path CatalogFixture::cached_archive(const std::string& map_id,
                                        const std::string& sha256) const {
  return map_folder(map_id) / "downloads" / (sha256 + ".zip");
}

std::size_t CatalogFixture::description_requests(const std::string& map_id) const {
  return site.requests_to("/api/maps/" + map_id).size();
}

std::size_t CatalogFixture::archive_requests() {
  const auto all = site.server().requests();
  // Counts archive downloads of all maps together, whereas description_requests counts for one
  // map.
  return static_cast<std::size_t>(std::ranges::count_if(
      all, [](const auto& request) { return request.path.starts_with("/packs/"); }));
}

// Gives one line per entry, such as "a/" for a folder, "a/x=text" for a file with its contents and
// "l->target" for a link. Equal strings mean equal names, contents and link targets; permissions
// and times are not included.
std::string tree_snapshot(const fs::path& root) {
  std::vector<std::string> lines;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = fs::relative(it->path(), root).string();
    // Links have to be tested first, because is_directory follows them and would report a link to
    // a folder as a folder.
    if (it->is_symlink()) {
      lines.push_back(name + "->" + fs::read_symlink(it->path()).string());
      it.disable_recursion_pending();
    } else if (it->is_directory()) {
      lines.push_back(name + "/");
    } else {
      lines.push_back(name + "=" + test_support::read_file(it->path()));
    }
  }
  // Directory iteration has no fixed order, so without sorting two equal trees could give
  // different text.
  std::ranges::sort(lines);
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

std::vector<std::string> names_starting(const fs::path& folder, const std::string& prefix) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code given, a missing or unreadable folder yields no entries instead of
  // throwing, so the result is an empty list. Names come in iteration order, unsorted.
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix)) names.push_back(name);
  }
  return names;
}

}  // namespace server_test
