#pragma once
// A launcher with catalog maps to install: the fake site publishing map
// archives built by the test, Modrinth offering the skin loader for Forge, a
// Minecraft folder holding the Forge profile every test build names, and
// file operations that fail the calls a test chooses. No managed folder, so
// the base folder is the data folder and no game files are fetched.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "local_service.hpp"
#include "server/state/activity.hpp"
#include "support/failing_file_operations.hpp"
#include "support/fake_modrinth.hpp"
#include "support/fake_site.hpp"
#include "support/temp_dir.hpp"
#include "support/zip_builder.hpp"

namespace server_test {

inline constexpr char kForgeVersion[] = "1.20.1-forge-47.2.0";

class CatalogFixture {
 public:
  CatalogFixture();
  // Without the site client.
  static std::unique_ptr<CatalogFixture> without_site();

  // Builds an archive of harbor.json (the Forge version) and `items`,
  // publishes it as the map's build and returns its SHA-256.
  std::string publish(const std::string& map_id, std::vector<test_support::ZipItem> items,
                      std::optional<std::uint32_t> revision = std::nullopt);
  // The archive bytes last published under that digest.
  const std::string& archive_bytes(const std::string& sha256) const;

  server::AppState& state() { return service->state(); }
  const std::shared_ptr<server::AppState>& shared() { return service->shared_state(); }
  std::filesystem::path base() const { return service->data_dir(); }
  std::filesystem::path map_folder(const std::string& map_id) const;
  std::filesystem::path instance(const std::string& map_id, const std::string& sha256) const;
  std::filesystem::path saved_worlds(const std::string& map_id, const std::string& sha256) const;
  std::filesystem::path cached_archive(const std::string& map_id, const std::string& sha256) const;

  // Requests to the site for the map's description and for archives.
  std::size_t description_requests(const std::string& map_id) const;
  std::size_t archive_requests();
  std::size_t site_requests() { return site.server().requests().size(); }
  // Bytes of archives that the unpacking read from the disk for their digest.
  std::uint64_t unpack_digest_bytes() const { return *unpack_digest_bytes_; }

  test_support::FakeSite site;
  test_support::FakeModrinth modrinth;
  test_support::FailingFileOperations files;
  test_support::TempDir minecraft;
  std::unique_ptr<LocalService> service;

 private:
  explicit CatalogFixture(bool with_site);
  std::map<std::string, std::string> archives_;
  std::shared_ptr<std::atomic<std::uint64_t>> unpack_digest_bytes_ =
      std::make_shared<std::atomic<std::uint64_t>>(0);
  test_support::TempDir scratch_;
};

// A whole folder tree as "path=bytes" lines (folders as "path/"), links as
// "path->target", in name order: to tell that a tree is byte for byte as it was.
std::string tree_snapshot(const std::filesystem::path& root);

// Names of the entries of a folder that begin with `prefix`.
std::vector<std::string> names_starting(const std::filesystem::path& folder,
                                        const std::string& prefix);

}  // namespace server_test
