// Every rename of a catalog job that puts an instance, a parked instance or
// the player's worlds where they are to stay is followed at once by a flush
// of the folder it renamed into, so that a power loss keeps the new names as
// it keeps the contents. Moves into a folder that is deleted next need none.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "server/catalog_fixture.hpp"
#include "pack/installed.hpp"
#include "server/jobs/catalog_install.hpp"
#include "server/jobs/catalog_removal.hpp"
#include "storage/json_store.hpp"

namespace {

namespace fs = std::filesystem;
using server::ActivityState;
using server_test::CatalogFixture;
using test_support::FileCall;
using test_support::write_file;

Status install(CatalogFixture& fixture, bool force) {
  auto done =
      server::install_catalog_build(fixture.shared(), "forest", ActivityState::installing, force);
  if (!done) return std::unexpected(done.error());
  return {};
}

// The names the renames went to, in order; the instance's as "instance".
std::vector<std::string> rename_targets(const std::vector<FileCall>& calls,
                                        const std::string& sha) {
  std::vector<std::string> names;
  for (const FileCall& call : calls) {
    if (call.kind != FileCall::Kind::rename) continue;
    const std::string name = call.to.filename();
    const std::string folder = call.to.parent_path().filename();
    names.push_back(name == sha ? folder + "/<sha>" : name);
  }
  return names;
}

struct JobCase {
  const char* name;
  // Brings the map to where the job starts; its file calls are not looked at.
  std::function<void(CatalogFixture&, const std::string& sha)> before;
  std::function<Status(CatalogFixture&)> job;
  std::vector<std::string> renamed_to;
  std::vector<std::string> unflushed;
};

TEST(PlacingRenames, AreEachFollowedByAFlushOfTheirFolder) {
  const auto installed = [](CatalogFixture& fixture, const std::string&) {
    ASSERT_TRUE(install(fixture, false));
  };
  const auto played = [&](CatalogFixture& fixture, const std::string& sha) {
    installed(fixture, sha);
    write_file(fixture.instance("forest", sha) / "game/saves/Mine/level.dat", "player's world");
  };
  const std::vector<JobCase> cases = {
      {"first install",
       [](CatalogFixture&, const std::string&) {},
       [](CatalogFixture& fixture) { return install(fixture, false); },
       {"instances/<sha>"},
       {}},
      {"reinstall",
       played,
       [](CatalogFixture& fixture) { return install(fixture, true); },
       {"saved-worlds/<sha>", "previous", "instances/<sha>", "default-worlds", "saves"},
       {"default-worlds"}},
      {"older layout",
       [](CatalogFixture& fixture, const std::string& sha) {
         const fs::path older = fixture.base() / "instances" / sha;
         write_file(older / "game/config/map.txt", "older");
         pack::Installed record{sha, {"Карта forest", server_test::kForgeVersion}, 0, 0, 0, 0};
         ASSERT_TRUE(storage::save_json_file(older / "build.json", std::optional(record)));
       },
       [](CatalogFixture& fixture) { return install(fixture, false); },
       {"instances/<sha>"},
       {}},
      {"preparation with a saved copy",
       [&](CatalogFixture& fixture, const std::string& sha) {
         installed(fixture, sha);
         write_file(fixture.saved_worlds("forest", sha) / "Mine/level.dat", "player's world");
       },
       [](CatalogFixture& fixture) { return install(fixture, false); },
       {"default-worlds", "saves"},
       {"default-worlds"}},
      {"removal",
       played,
       [](CatalogFixture& fixture) {
         return server::remove_catalog_build(fixture.state(), "forest");
       },
       {"saved-worlds/<sha>", "instance"},
       {"instance"}},
  };
  for (const JobCase& c : cases) {
    CatalogFixture fixture;
    const std::string sha =
        fixture.publish("forest", {{"saves/Shipped/level.dat", "shipped world"}});
    c.before(fixture, sha);
    const std::size_t earlier = fixture.files.calls().size();
    auto done = c.job(fixture);
    ASSERT_TRUE(done) << c.name << ": " << done.error().whole();

    const std::vector<FileCall> all = fixture.files.calls();
    const std::vector<FileCall> calls(all.begin() + static_cast<std::ptrdiff_t>(earlier),
                                      all.end());
    EXPECT_EQ(rename_targets(calls, sha), c.renamed_to) << c.name;
    std::vector<std::string> unflushed;
    for (const FileCall& call : fixture.files.renames_without_flush()) {
      unflushed.push_back(call.to.filename());
    }
    EXPECT_EQ(unflushed, c.unflushed) << c.name;
  }
}

}  // namespace
