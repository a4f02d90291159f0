/*
 * Runs `server::finish_catalog_build` on hand-made instances, so the last stage of a catalogue
 * install is tested without a download or an unpack. `make_instance` lays out the description and
 * the packs, a test then spoils or adds files, and `finish` builds the context and returns the
 * profile or an error. Success leaves the catalog-ready marker, while a description that does not
 * fit has to fail before the marker is written and before Modrinth is asked. The map id decides
 * whether default settings are written, and this happens once per instance.
 */
#include "server/jobs/catalog_preparation.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "server/catalog_fixture.hpp"
#include "pack/installed.hpp"
#include "skin_install/receipt.hpp"
#include "storage/json_store.hpp"

namespace {

namespace fs = std::filesystem;
using server::ActivityState;
using server_test::CatalogFixture;
using server_test::kForgeVersion;
using server_test::tree_snapshot;
using test_support::read_file;
using test_support::write_file;

// Both have 64 characters, the length of a SHA-256 digest in hex, so the two differ only in value
// and not in form.
const std::string kSha(64, 'a');
const std::string kOtherSha(64, 'b');

// The helpers and the fixture are public because the case lambdas reach them through a
// `CatalogPreparation&`. A test body belongs to a derived class, which may not use protected
// members through a reference to its base.
class CatalogPreparation : public ::testing::Test {
 public:
  // An unpacked instance as the archive left it, of the default map's packs.
  fs::path make_instance(const std::string& map_id, const std::string& id = kSha) {
    // The folder is named by `kSha` whatever `id` says, and `id` goes only into build.json.
    // Passing `kOtherSha` therefore gives a description that contradicts its folder.
    const fs::path instance = fixture.instance(map_id, kSha);
    pack::Installed record{id, {"Орхидея", kForgeVersion}, 0, 0, 1, 1};
    EXPECT_TRUE(storage::save_json_file(instance / "build.json", std::optional(record)));
    write_file(game(instance) / "resourcepacks" / "Excalibur_V1.20.zip", "pack");
    write_file(game(instance) / "shaderpacks" / "ComplementaryReimagined_r5.3.zip", "shaders");
    return instance;
  }
  static fs::path game(const fs::path& instance) { return instance / "game"; }

  Result<std::string> finish(const std::string& map_id, const fs::path& instance,
                             ActivityState stage = ActivityState::installing) {
    const server::SetupServices services = server::real_setup_services(fixture.state());
    // `kSha` is the digest the instance is checked against, and `site` is dereferenced, so this
    // helper needs a fixture that has a site.
    const server::CatalogBuildContext context{kSha,   fixture.state(),        fixture.minecraft.path(),
                                              stage,  map_id,                 *fixture.state().site,
                                              services};
    return server::finish_catalog_build(context, instance);
  }

  CatalogFixture fixture;
};

TEST_F(CatalogPreparation, WithoutAManagedFolderTheSkinLoaderGetsTheBuildsVersionText) {
  const fs::path instance = make_instance("forest");
  auto profile = finish("forest", instance, ActivityState::starting);
  ASSERT_TRUE(profile) << profile.error().whole();
  EXPECT_EQ(*profile, kForgeVersion);
  auto receipt = storage::load_json_file<std::optional<skin_install::Receipt>>(
      game(instance) / skin_install::kReceiptFileName);
  ASSERT_TRUE(receipt && *receipt);
  // The loader's choice is recorded in the receipt in the game folder, and it has to be the
  // version text of build.json.
  EXPECT_EQ((*receipt)->selection, kForgeVersion);
  EXPECT_TRUE(fs::is_regular_file(game(instance) / "CustomSkinLoader/CustomSkinLoader.json"));
  EXPECT_TRUE(fs::is_regular_file(instance / "catalog-ready"));
  const auto activity = fixture.state().activity.snapshot();
  // The caller's stage is kept, and the skin step is the last report. Declaring the whole job done
  // is left to the caller.
  EXPECT_EQ(activity.state, ActivityState::starting);
  EXPECT_EQ(activity.message, "Подготавливаем TorvishSkins");
  EXPECT_EQ(activity.progress, 95);
}

TEST_F(CatalogPreparation, ADescriptionThatDoesNotFitFailsWithoutTheMarker) {
  struct Case {
    const char* name;
    std::function<fs::path(CatalogPreparation&)> arrange;
    std::string error;
  };
  const Case cases[] = {
      {"another archive's digest", [](CatalogPreparation& t) { return t.make_instance("forest", kOtherSha); },
       "Каталог сборки повреждён."},
      {"no game folder",
       [](CatalogPreparation& t) {
         const fs::path instance = t.make_instance("forest");
         fs::remove_all(game(instance));
         // A plain file at the folder's path exists but is not a directory, so a check for mere
         // existence would let it through.
         write_file(game(instance), "a file");
         return instance;
       },
       "Каталог сборки повреждён."},
      {"no build.json",
       [](CatalogPreparation& t) {
         const fs::path instance = t.make_instance("forest");
         fs::remove(instance / "build.json");
         return instance;
       },
       "В сборке отсутствует описание."},
  };
  for (const Case& test : cases) {
    const fs::path instance = test.arrange(*this);
    auto profile = finish("forest", instance);
    ASSERT_FALSE(profile) << test.name;
    EXPECT_EQ(profile.error().whole(), test.error) << test.name;
    EXPECT_FALSE(fs::exists(instance / "catalog-ready")) << test.name;
    // The cases share one path, so leftovers such as the plain file named "game" would stand in
    // the way of the next one.
    fs::remove_all(instance);
  }
  // Counted over the whole table: none of the cases got as far as a request.
  EXPECT_EQ(fixture.modrinth.request_count(), 0u);
}

TEST_F(CatalogPreparation, TheDefaultMapGetsItsSettingsOnceKeepingOtherOptionLinesInOrder) {
  const fs::path instance = make_instance("orchid");
  write_file(game(instance) / "options.txt", "lang:ru_ru\r\nrenderDistance:8\r\nfov:0.0\r\nmaxFps:60\r\n");
  ASSERT_TRUE(finish("orchid", instance));
  // Lines with other keys keep their order and come first, then the map's own settings follow. So
  // `renderDistance:8` and `fov:0.0` leave their old places and return at the end as 32 and 0.5,
  // and the line ends change from CRLF to LF.
  const std::string options =
      "lang:ru_ru\nmaxFps:60\nrenderDistance:32\nfov:0.5\n"
      "resourcePacks:[\"mod_resources\",\"vanilla\",\"file/Excalibur_V1.20.zip\"]\n";
  EXPECT_EQ(read_file(game(instance) / "options.txt"), options);
  EXPECT_EQ(read_file(game(instance) / "config/oculus.properties"),
            "shaderPack=ComplementaryReimagined_r5.3.zip\nenableShaders=true\n");
  // This marker is what makes the defaults a one-time step: the second `finish` finds it and
  // leaves the options alone.
  EXPECT_TRUE(fs::is_regular_file(instance / "orchid-defaults-v1"));

  // The player changes a setting; the next preparation leaves it alone.
  write_file(game(instance) / "options.txt", "renderDistance:12\n");
  ASSERT_TRUE(finish("orchid", instance));
  // The resource pack line is not added again either, so the file as a whole is skipped and not
  // just the changed key.
  EXPECT_EQ(read_file(game(instance) / "options.txt"), "renderDistance:12\n");
}

TEST_F(CatalogPreparation, ADefaultMapWithoutItsShaderPackFailsBeforeAnythingIsTouched) {
  const fs::path instance = make_instance("orchid");
  fs::remove(game(instance) / "shaderpacks" / "ComplementaryReimagined_r5.3.zip");
  write_file(game(instance) / "options.txt", "renderDistance:8\n");
  // Taken after the shader pack is removed and the options are written, so an equal tree proves
  // that no settings, loader files or markers were added.
  const std::string before = tree_snapshot(instance);
  auto profile = finish("orchid", instance);
  ASSERT_FALSE(profile);
  EXPECT_EQ(profile.error().whole(), "В архиве «Орхидеи» отсутствует ресурспак или шейдерпак.");
  EXPECT_EQ(tree_snapshot(instance), before);
  EXPECT_EQ(fixture.modrinth.request_count(), 0u);
}

TEST_F(CatalogPreparation, AnotherMapNeverTouchesOptionFiles) {
  const fs::path instance = make_instance("forest");
  write_file(game(instance) / "options.txt", "renderDistance:8\r\n");
  // `make_instance` puts the same packs here as for the default map, so the choice rests on the
  // map id and not on the files present. The surviving CRLF shows that the options were not even
  // rewritten.
  ASSERT_TRUE(finish("forest", instance));
  EXPECT_EQ(read_file(game(instance) / "options.txt"), "renderDistance:8\r\n");
  EXPECT_FALSE(fs::exists(game(instance) / "config"));
  EXPECT_FALSE(fs::exists(instance / "orchid-defaults-v1"));
}

}  // namespace
