/*
 * Checks which folders are accepted as instances and how they are searched. Each instance is a
 * folder named by a 64-digit id, with a game folder and a build.json whose id matches that name.
 * The tests lay such folders out in a temporary directory, spoil or extend them, and then ask for
 * the record, for the single world under saves, or for an instance other than the one being
 * published. That last question is decided by build name or by a marker file, depending on a flag.
 */
#include "pack/instance_folders.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::write_file;

// Parentheses matter: with braces this would be a two-character string instead of 64 repeated
// digits.
const std::string kId(64, 'a');
const std::string kOther(64, 'b');

// The name is pasted in unescaped, so it must not contain quotes or backslashes.
std::string record_json(const std::string& id, const std::string& name = "Orchid") {
  return R"({"id":")" + id + R"(","build":{"name":")" + name +
         R"(","version":"1.20.1"},"mods":1,"worlds":0,"resourcepacks":0,"shaderpacks":0})";
}

// An instance folder as the launcher leaves it, named `id`.
fs::path make_instance(const fs::path& root, const std::string& id, const std::string& name = "Orchid") {
  fs::create_directories(root / id / "game");
  write_file(root / id / "build.json", record_json(id, name));
  return root / id;
}

// Each case starts from a complete instance and applies one change, so a refusal can be traced to
// that change or to the folder name.
TEST(ReadBuildJson, OnlyAFolderNamedByItsLowerCaseDigestWithAGameFolderAndItsRecord) {
  struct Case {
    const char* label;
    std::string folder;
    std::function<void(const fs::path&)> change;
    bool valid;
  };
  const std::string upper(64, 'A');
  const Case cases[] = {
      {"as unpacked", kId, [](const fs::path&) {}, true},
      {"members in another order and one more",
       kId,
       [](const fs::path& dir) {
         write_file(dir / "build.json",
                    R"({"comment":"x","shaderpacks":0,"resourcepacks":0,"worlds":0,"mods":1,)"
                    R"("build":{"version":"1.20.1","name":"Orchid"},"id":")" + kId + R"("})");
       },
       true},
      {"a record without worlds",
       kId,
       [](const fs::path& dir) {
         // The build in array form is readable, so the missing worlds member is what makes this
         // record fail.
         write_file(dir / "build.json", R"({"id":")" + kId +
                                            R"(","build":["Orchid","1"],"mods":1,"resourcepacks":0,"shaderpacks":0})");
       },
       false},
      {"upper-case folder name with the same id", upper,
       [&](const fs::path& dir) { write_file(dir / "build.json", record_json(upper)); }, false},
      {"a record of another id", kId, [](const fs::path& dir) { write_file(dir / "build.json", record_json(kOther)); },
       false},
      {"a record holding null", kId, [](const fs::path& dir) { write_file(dir / "build.json", "null"); }, false},
      {"no record", kId, [](const fs::path& dir) { fs::remove(dir / "build.json"); }, false},
      {"a record that is no JSON", kId, [](const fs::path& dir) { write_file(dir / "build.json", "{"); }, false},
      {"game is a file", kId,
       [](const fs::path& dir) {
         // fs::remove deletes a folder only when it is empty, which game still is at this point.
         fs::remove(dir / "game");
         write_file(dir / "game", "x");
       },
       false},
      {"game is a link to a folder", kId,
       [](const fs::path& dir) {
         fs::remove(dir / "game");
         // The real folder lies beside the instance, so game itself is nothing but a link, and it
         // must still pass as a folder.
         fs::create_directories(dir.parent_path() / "real-game");
         fs::create_directory_symlink(dir.parent_path() / "real-game", dir / "game");
       },
       true},
      {"63 digits", std::string(63, 'a'), [](const fs::path&) {}, false},
      {"a temporary folder", ".import-Ab12Cd", [](const fs::path&) {}, false},
  };
  for (const auto& c : cases) {
    test_support::TempDir dir;
    const fs::path instance = dir / c.folder;
    fs::create_directories(instance / "game");
    // The id repeats the folder name even when that name is malformed. The 63-digit and .import-
    // cases therefore agree with their records and have to be refused for the form of the name.
    write_file(instance / "build.json", record_json(c.folder));
    c.change(instance);
    const auto record = pack::read_build_json(instance);
    EXPECT_EQ(record.has_value(), c.valid) << c.label;
  }
}

TEST(OnlyWorldFolder, ExactlyOneEntryWithALevelDatFile) {
  struct Case {
    const char* label;
    std::vector<std::string> files;  // under saves/, "/" ending a folder
    std::optional<std::string> world;
  };
  const Case cases[] = {
      {"no world", {"Empty/", "loose.dat"}, std::nullopt},
      {"one world among others", {"Mir/level.dat", "Empty/", "Odd/level.dat/"}, "Mir"},
      {"two worlds", {"Mir/level.dat", "Second/level.dat"}, std::nullopt},
  };
  for (const auto& c : cases) {
    test_support::TempDir dir;
    fs::create_directories(dir / "saves");
    for (const auto& file : c.files) {
      if (file.ends_with('/')) {
        fs::create_directories(dir / "saves" / file);
      } else {
        write_file(dir / "saves" / file, "x");
      }
    }
    const auto world = pack::only_world_folder(dir / "saves");
    // The result is the full path of the world folder, not its bare name. With two worlds the
    // answer is nullopt, as with none, so no world is picked arbitrarily.
    EXPECT_EQ(world, c.world ? std::optional(dir / "saves" / *c.world) : std::nullopt) << c.label;
  }
  test_support::TempDir dir;
  fs::create_directories(dir / "saves" / "Broken");
  // The link exists as an entry but leads nowhere, so looking for the name alone would wrongly
  // make Broken a world.
  fs::create_symlink(dir / "gone", dir / "saves" / "Broken" / "level.dat");
  EXPECT_EQ(pack::only_world_folder(dir / "saves"), std::nullopt) << "a broken link is no level.dat";
  EXPECT_EQ(pack::only_world_folder(dir / "missing"), std::nullopt);
}

// The steps build on one another in the same root, and the answer must stay false until an
// instance with another id and exactly the same name is added. No marker file is written, so with
// the flag false none is needed.
TEST(OtherMapInstance, CountsByNameAloneButNeverTheSameDigest) {
  test_support::TempDir dir;
  const fs::path root = dir / "instances";
  // The root has not been created yet, and that must read as no instances instead of an error.
  EXPECT_FALSE(pack::has_other_instance(kId, false, "Orchid", root)) << "no root";
  make_instance(root, kId);
  EXPECT_FALSE(pack::has_other_instance(kId, false, "Orchid", root))
      << "the published digest itself";
  make_instance(root, kOther, "orchid");
  EXPECT_FALSE(pack::has_other_instance(kId, false, "Orchid", root)) << "a name in another case";
  fs::create_directories(root / ".import-Ab12Cd" / "game");
  EXPECT_FALSE(pack::has_other_instance(kId, false, "Orchid", root)) << "a temporary folder";
  // This third id differs from both earlier ones, so it adds a folder and leaves the instance
  // named "orchid" in place.
  make_instance(root, std::string(64, 'c'), "Orchid");
  EXPECT_TRUE(pack::has_other_instance(kId, false, "Orchid", root));
  EXPECT_FALSE(pack::has_other_instance(kId, false, "Orchid ", root)) << "names are not trimmed";
}

TEST(OtherMapInstance, WithTheMarkerRequiredOnlyCompleteInstancesCount) {
  test_support::TempDir dir;
  // The name differs from the one asked for on purpose: with the flag set, the marker decides and
  // the name plays no part.
  const fs::path instance = make_instance(dir.path(), kOther, "Another name");
  EXPECT_FALSE(pack::is_catalog_ready_instance(kId, true, "Orchid", instance));
  EXPECT_FALSE(pack::has_other_instance(kId, true, "Orchid", dir.path()));
  // The marker is an empty file, so its presence is what counts.
  write_file(instance / pack::kCatalogReadyMarker, "");
  EXPECT_TRUE(pack::is_catalog_ready_instance(kId, true, "Orchid", instance)) << "any name";
  EXPECT_TRUE(pack::has_other_instance(kId, true, "Orchid", dir.path()));
  // Asking with the instance's own id gives false even though the marker is there, so an instance
  // never counts as another one to itself.
  EXPECT_FALSE(pack::is_catalog_ready_instance(kOther, true, "Orchid", instance))
      << "the same digest";
}

}  // namespace
