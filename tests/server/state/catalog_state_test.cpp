// Whether a catalog map is installed or can be updated, from small trees of
// instance folders in the current and the older layout.

#include "server/state/catalog_state.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/manual_clock.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::write_file;

// The digest the tests pass as the published one. The next two stand for other builds of the same
// map, and all three have the valid form of 64 lowercase hex digits.
const std::string kPublished(64, 'a');
const std::string kOlder(64, 'b');
const std::string kOldest(64, 'c');

// An instance folder named `digest` under `folder`, complete when `ready`.
void instance(const fs::path& folder, const std::string& digest, bool ready,
              const std::string& name = "Orchid", const std::string& stored_id = "") {
  // The folder name is the digest, and build.json repeats it as the id unless `stored_id` is
  // given, which is how a mismatch is made.
  const fs::path dir = folder / digest;
  fs::create_directories(dir / "game");
  write_file(dir / "build.json",
             R"({"id":")" + (stored_id.empty() ? digest : stored_id) + R"(","build":{"name":")" +
                 name + R"(","version":"1.20.1"},"mods":0,"worlds":0,"resourcepacks":0,"shaderpacks":0})");
  // Only the presence of this marker counts, so it is empty.
  if (ready) write_file(dir / "catalog-ready", "");
}

// "Installed" needs the published digest with its marker, a game folder and a record of the same
// id. An update is offered when that is missing but another digest of the map is complete, or when
// the older layout holds another digest under the exact map name. The older layout needs no marker
// for this.
TEST(CatalogMapState, FromTheInstanceFoldersOfTheMapAndTheOlderLayout) {
  struct Case {
    const char* label;
    std::function<void(const fs::path& base, const fs::path& older)> make;
    bool installed;
    bool update;
  };
  // The current layout keeps instances per map id, while the older one puts all of them directly
  // under "instances", so there the map is told by the name in build.json.
  const auto maps = [](const fs::path& base) { return base / "maps" / "orchid" / "instances"; };
  const Case cases[] = {
      {"nothing there", [](const fs::path&, const fs::path&) {}, false, false},
      {"complete at the published digest", [&](const fs::path& b, const fs::path&) { instance(maps(b), kPublished, true); },
       true, false},
      {"stopped before it was complete", [&](const fs::path& b, const fs::path&) { instance(maps(b), kPublished, false); },
       false, false},
      {"stopped, with a complete older digest",
       [&](const fs::path& b, const fs::path&) {
         // An unfinished install of the published digest must not hide the complete older one, so
         // the update is still offered.
         instance(maps(b), kPublished, false);
         instance(maps(b), kOlder, true);
       },
       false, true},
      {"marker there but the record of another id",
       [&](const fs::path& b, const fs::path&) { instance(maps(b), kPublished, true, "Orchid", kOlder); }, false,
       false},
      {"marker there but no game folder",
       [&](const fs::path& b, const fs::path&) {
         instance(maps(b), kPublished, true);
         // The game folder is empty, so a plain remove is enough. Marker and record stay, which
         // shows that they do not suffice alone.
         fs::remove(maps(b) / kPublished / "game");
       },
       false, false},
      {"two complete older digests",
       [&](const fs::path& b, const fs::path&) {
         // Several older digests still give the same single answer.
         instance(maps(b), kOlder, true);
         instance(maps(b), kOldest, true);
       },
       false, true},
      {"an older digest not complete", [&](const fs::path& b, const fs::path&) { instance(maps(b), kOlder, false); },
       false, false},
      {"a temporary folder of an install",
       [&](const fs::path& b, const fs::path&) { instance(maps(b), ".setup-Ab12Cd", true); }, false, false},
      {"older layout, the same name", [](const fs::path& b, const fs::path&) { instance(b / "instances", kOlder, false); },
       false, true},
      {"older layout, the name in another case",
       [](const fs::path& b, const fs::path&) { instance(b / "instances", kOlder, false, "orchid"); }, false, false},
      {"older layout at the published digest",
       [](const fs::path& b, const fs::path&) { instance(b / "instances", kPublished, true); }, false, false},
      {"the older managed folder, the same name",
       [](const fs::path&, const fs::path& o) { instance(o, kOlder, false); }, false, true},
  };
  for (const auto& c : cases) {
    // A new tree for each case, so folders from one case cannot change the answer of the next.
    test_support::TempDir dir;
    // Declared before the state, which is built on it, and so destroyed after it.
    test_support::ManualClock clock;
    server::AppState state(clock);
    // Nothing is ever put here; with managed_dir set, the answers have to come from the managed
    // folder and the older root.
    state.data_dir = dir / "data";
    state.managed_dir = dir / "managed";
    state.older_instances_root = dir / "older" / "instances";
    c.make(dir / "managed", dir / "older" / "instances");
    const auto answer = server::catalog_map_state(state, "orchid", kPublished, "Orchid");
    EXPECT_EQ(answer.installed, c.installed) << c.label;
    // At the published digest the older layout gives neither answer: it does not count as
    // installed, and there is nothing newer to offer.
    EXPECT_EQ(answer.update_available, c.update) << c.label;
  }
}

TEST(CatalogMapState, ABadIdOrDigestLooksAtNothing) {
  test_support::TempDir dir;
  test_support::ManualClock clock;
  server::AppState state(clock);
  state.data_dir = dir / "data";
  // An older-layout folder with the matching name, which would yield an update for a valid
  // request. Without it the refusals below would prove nothing.
  instance(dir / "data" / "instances", kOlder, false);
  // The pairs hold an id with a capital letter, an id that is a reserved device name on Windows, a
  // digest in upper case and one of 63 characters.
  for (const auto& [id, digest] : {std::pair<std::string, std::string>{"Orchid", kPublished},
                                   {"con", kPublished},
                                   {"orchid", std::string(64, 'A')},
                                   {"orchid", kPublished.substr(1)}}) {
    const auto answer = server::catalog_map_state(state, id, digest, "Orchid");
    EXPECT_FALSE(answer.installed || answer.update_available) << id << " " << digest;
  }
  // The same tree with a valid id and digest does offer the update, so the refusals came from the
  // arguments.
  EXPECT_TRUE(server::catalog_map_state(state, "orchid", kPublished, "Orchid").update_available)
      << "the data folder is the base without a managed folder";
}

}  // namespace
