// GET and POST /api/desktop/maps on a running service: the stored folder and
// version, the worlds listed anew on every request, the versions offered and
// the folder's problem shown beside them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "server/local_service.hpp"
#include "storage/json.hpp"
#include "support/temp_dir.hpp"
#include "user_maps/map_entry.hpp"

namespace {

namespace fs = std::filesystem;
using server_test::LocalService;
using test_support::RawResponse;

// A folder with a level.dat is listed as a world. The placeholder content is enough, as the views
// below take the name from the folder.
void make_world(const fs::path& folder) { test_support::write_file(folder / "level.dat", "nbt"); }

// A version that the installed-version list accepts: a profile with a main
// class and game arguments, and its jar.
void install_version(const fs::path& minecraft, const std::string& id) {
  // The id names the folder, the profile and the jar, and also stands inside the profile, so the
  // four agree.
  const fs::path folder = minecraft / "versions" / id;
  test_support::write_file(folder / (id + ".json"),
                           R"({"id":")" + id +
                               R"(","mainClass":"net.minecraft.client.main.Main",)"
                               R"("minecraftArguments":"--username ${auth_player_name}"})");
  test_support::write_file(folder / (id + ".jar"), "jar");
}

// Gives the path as a quoted and escaped JSON string, used both in request bodies and in expected
// answers. Backslashes or a NUL in a path therefore stay valid JSON.
std::string folder_json(const fs::path& folder) {
  return storage::JsonValue(folder.string()).dump();
}

// The world must exist already, since fs::canonical fails on a missing path. The canonical form
// makes the id independent of symbolic links in the temporary path. The name is not escaped here,
// so use plain folder names.
std::string world_json(const fs::path& world) {
  return R"({"id":")" + user_maps::map_id_of(fs::canonical(world)) + R"(","name":")" +
         world.filename().string() + R"("})";
}

TEST(MapFolderView, WithoutMapsJsonNothingIsChosenAndTheVersionsAreOffered) {
  {
    // Nothing is installed here, yet the managed version 1.21.1 is offered.
    LocalService service;
    const RawResponse response = service.desktop_get("/api/desktop/maps");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body,
              R"({"folder":null,"issue":null,"version":null,"versions":["1.21.1"],"worlds":[]})");
    // Reading the view must not create the file.
    EXPECT_FALSE(fs::exists(service.data_dir() / "maps.json"));
  }
  {
    LocalService service(server_test::ServiceOptions().without_managed_folder());
    // Not the user's own Minecraft folder, which is the default here.
    const fs::path minecraft = service.data_dir() / "minecraft";
    service.state().settings.with(
        [&](settings::Settings& settings) { settings.minecraft = minecraft; });
    install_version(minecraft, "1.20.1");
    install_version(minecraft, "1.7.10");
    // This order matches descending text comparison, not version numbers: 1.7.10 comes before
    // 1.20.1 because '7' is greater than '2'.
    EXPECT_EQ(service.desktop_get("/api/desktop/maps").body,
              R"({"folder":null,"issue":null,"version":null,"versions":["1.7.10","1.20.1"],)"
              R"("worlds":[]})");
  }
}

TEST(MapFolderView, TheManagedVersionLeadsOnlyWhenItIsNotInstalled) {
  LocalService service;
  const fs::path minecraft = service.state().settings.copy().minecraft;
  install_version(minecraft, "1.20.1");
  // 1.21.1 is not installed yet, so it is put in front of the installed list.
  EXPECT_NE(service.desktop_get("/api/desktop/maps").body.find(R"("versions":["1.21.1","1.20.1"])"),
            std::string::npos);
  install_version(minecraft, "1.21.1");
  install_version(minecraft, "1.21.4");
  // Once installed, 1.21.1 appears once and at its sorted place, behind 1.21.4, instead of being
  // put first.
  EXPECT_NE(service.desktop_get("/api/desktop/maps")
                .body.find(R"("versions":["1.21.4","1.21.1","1.20.1"])"),
            std::string::npos);
}

TEST(MapFolderView, ChoosingAFolderKeepsTheVersionAndAnswersAsAGetWould) {
  LocalService service;
  test_support::TempDir maps;
  make_world(maps / "beta");
  make_world(maps / "Alpha");
  // Stores a version with no folder, so the request below has something to preserve.
  test_support::write_file(service.data_dir() / "maps.json",
                           R"({"folder":null,"version":"1.20.1"})");

  // The unknown field "other" is ignored. The body names no version, so the 1.20.1 in the answer
  // can come only from the stored file.
  const RawResponse saved = service.desktop_post(
      "/api/desktop/maps", R"({"other":true,"folder":)" + folder_json(maps.path()) + "}");
  EXPECT_EQ(saved.status, 200) << saved.body;
  // Alpha is listed before beta although beta was created first, so the order doesn't follow
  // creation.
  EXPECT_EQ(saved.body, R"({"folder":)" + folder_json(maps.path()) +
                            R"(,"issue":null,"version":"1.20.1","versions":["1.21.1"],"worlds":[)" +
                            world_json(maps / "Alpha") + "," + world_json(maps / "beta") + "]}");
  EXPECT_EQ(service.desktop_get("/api/desktop/maps").body, saved.body);
  // The stored text is compared exactly: two spaces of indent, folder before version, and no line
  // break at the end.
  EXPECT_EQ(test_support::read_file(service.data_dir() / "maps.json"),
            "{\n  \"folder\": " + folder_json(maps.path()) + ",\n  \"version\": \"1.20.1\"\n}");

  // The folder is listed anew: a world that appears is shown at once.
  make_world(maps / "gamma");
  EXPECT_NE(service.desktop_get("/api/desktop/maps").body.find(world_json(maps / "gamma")),
            std::string::npos);
}

TEST(MapFolderView, BodiesWithoutAFolderTextAreRefused) {
  LocalService service;
  // A missing field and a null one give different reader messages behind the same prefix. Null
  // does not count as clearing the folder.
  const std::pair<const char*, const char*> cases[] = {
      {"{}", R"({"error":"Неверный формат полей.: missing field `folder`"})"},
      {R"({"folder":null})",
       R"({"error":"Неверный формат полей.: invalid type: null, expected path string"})"},
  };
  for (const auto& [body, error] : cases) {
    const RawResponse response = service.desktop_post("/api/desktop/maps", body);
    EXPECT_EQ(response.status, 400) << body;
    EXPECT_EQ(response.body, error) << body;
  }
  // Neither refused body may leave a file behind.
  EXPECT_FALSE(fs::exists(service.data_dir() / "maps.json"));
}

TEST(MapFolderView, AFolderThatCannotBeListedIsRefusedOnPostAndShownOnGet) {
  LocalService service;
  test_support::TempDir dir;
  test_support::write_file(dir / "file", "x");
  fs::create_directories(dir / "deleted");
  make_world(dir / "specials" / "World");
  // The part before the NUL is a real folder with a world in it, so code that cut the path there
  // would accept it. The NUL is added as a one-character string because a plain literal would end
  // at it.
  const fs::path with_nul((dir / "specials").string() + std::string(1, '\0') + "/etc");
  // A relative path, a missing one, a plain file and the path with a NUL all get the same refusal.
  for (const fs::path& folder : {fs::path("saves"), dir / "missing", dir / "file", with_nul}) {
    const RawResponse refused =
        service.desktop_post("/api/desktop/maps", R"({"folder":)" + folder_json(folder) + "}");
    EXPECT_EQ(refused.status, 400) << folder;
    EXPECT_EQ(refused.body, R"({"error":"Выберите существующую папку с картами."})") << folder;
    EXPECT_FALSE(fs::exists(service.data_dir() / "maps.json"));
  }
  // Stored by hand (a relative one), or stored and then deleted: still 200.
  for (const fs::path& stored : {fs::path("saves"), dir / "deleted"}) {
    test_support::write_file(service.data_dir() / "maps.json",
                             R"({"folder":)" + folder_json(stored) + R"(,"version":"1.20.1"})");
    // Removed after the path is stored and before the GET. The first round already deletes it; in
    // the second, fs::remove finds nothing and returns false without an error.
    fs::remove(dir / "deleted");
    const RawResponse shown = service.desktop_get("/api/desktop/maps");
    EXPECT_EQ(shown.status, 200) << stored;
    // The stored folder and version are shown unchanged with an empty world list, and issue
    // carries the same sentence that a POST returns as its error.
    EXPECT_EQ(shown.body, R"({"folder":)" + folder_json(stored) +
                              R"(,"issue":"Выберите существующую папку с картами.",)"
                              R"("version":"1.20.1","versions":["1.21.1"],"worlds":[]})")
        << stored;
  }
}

TEST(MapFolderView, AnUnreadableMapsJsonFailsBothRequestsAndStays) {
  LocalService service;
  test_support::TempDir maps;
  const fs::path file = service.data_dir() / "maps.json";
  // The repeated folder key makes the record unreadable even though the text is well-formed JSON.
  test_support::write_file(file, R"({"folder":"/a","folder":"/b"})");
  const std::string error =
      R"({"error":"Не читается файл )" + file.string() + R"(: duplicate field `folder`"})";
  const RawResponse got = service.desktop_get("/api/desktop/maps");
  EXPECT_EQ(got.status, 400);
  EXPECT_EQ(got.body, error);
  // The posted folder exists, so the refusal comes from the stored file alone. A save keeps the
  // stored version and so depends on reading that file first.
  const RawResponse posted =
      service.desktop_post("/api/desktop/maps", R"({"folder":)" + folder_json(maps.path()) + "}");
  EXPECT_EQ(posted.status, 400);
  EXPECT_EQ(posted.body, error);
  // The failed POST must leave the old bytes in place instead of replacing a file it couldn't
  // read.
  EXPECT_EQ(test_support::read_file(file), R"({"folder":"/a","folder":"/b"})");
}

}  // namespace
