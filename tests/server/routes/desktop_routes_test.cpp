// The desktop routes of a running service without a site: the status reply,
// the settings change, the session step of the job routes, and the play and
// install starts.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "server/local_service.hpp"
#include "server/state/activity_setters.hpp"
#include "settings/defaults.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using server_test::LocalService;
using server_test::ServiceOptions;
using test_support::RawResponse;

// The idle activity exactly as the status reply writes it, keys in alphabetical order, so it can
// be compared as text or set into a whole body.
constexpr std::string_view kIdle = R"({"message":"","progress":0,"state":"idle"})";

std::string session_token(LocalService& service) {
  return service.register_account(R"({"nickname":"Alex","password":"correct horse"})");
}

// Cuts the activity object out of the status body as text, without parsing it. It begins after the
// 11 characters of "activity": and ends before ,"archiveAvailable", the key that follows it, so a
// new key sorted between the two would end up in the result.
std::string activity_of(LocalService& service) {
  const std::string body = service.desktop_get("/api/desktop/status").body;
  const auto start = body.find("\"activity\":") + 11;
  return body.substr(start, body.find(",\"archiveAvailable\"") - start);
}

// The whole body is compared, so an added, missing or reordered member fails the test. maxMemory
// is the 8192 MB that ServiceOptions gives by default, and with no settings file the memory is
// 4096 and the paths lie in the managed folder.
TEST(StatusReply, HoldsExactlyItsMembersInKeyOrder) {
  LocalService service;
  const std::string managed = service.managed_dir().string();
  const RawResponse response = service.desktop_get("/api/desktop/status");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, R"({"activity":)" + std::string(kIdle) +
                               R"(,"archiveAvailable":false,"build":null,"cloudEnabled":false,)"
                               R"("dataDirectory":")" +
                               managed +
                               R"(","managed":true,"maxMemory":8192,)"
                               R"("settings":{"archive":")" +
                               managed + R"(/harbor-pack.zip","java":")" +
                               platform::host().game_java_file +
                               R"(","memory":4096,"minecraft":")" + managed + R"(/minecraft"}})");
}

TEST(StatusReply, WithoutAManagedFolderShowsTheDataFolder) {
  LocalService service(server_test::ServiceOptions().without_managed_folder());
  const std::string body = service.desktop_get("/api/desktop/status").body;
  EXPECT_NE(body.find(R"("dataDirectory":")" + service.data_dir().string() + "\""),
            std::string::npos)
      << body;
  EXPECT_NE(body.find(R"("managed":false)"), std::string::npos);
}

TEST(StatusReply, TheArchiveCountsOnlyAsARegularFile) {
  LocalService service;
  const fs::path archive = service.managed_dir() / "harbor-pack.zip";
  // Asks the service again each time: the test changes the archive while the service runs, so the
  // answer must follow the disk and not what was there at start-up.
  const auto available = [&] {
    return service.desktop_get("/api/desktop/status").body.find(R"("archiveAvailable":true)") !=
           std::string::npos;
  };
  EXPECT_FALSE(available());
  test_support::write_file(service.managed_dir() / "real.zip", "zip");
  // The link points to a regular file, so a check that followed links would say true here.
  fs::create_symlink(service.managed_dir() / "real.zip", archive);
  EXPECT_FALSE(available());
  fs::remove(archive);
  fs::create_directory(archive);
  EXPECT_FALSE(available());
  fs::remove(archive);
  test_support::write_file(archive, "zip");
  EXPECT_TRUE(available());
}

// Only the manual clock moves the time here. At 2900 ms the rate is shown, at exactly 3000 ms it
// still counts as fresh, and at 3500 ms it is gone while received and total stay. Nothing writes
// to the record between those looks, so the age has to be judged when the status is read.
TEST(StatusReply, ARateOlderThanThreeSecondsIsLeftOut) {
  LocalService service;
  // Sets the record directly, without a job, so no other report can renew the rate behind the
  // test's back.
  const auto report = [&](std::uint64_t received) {
    server::set_activity_download(service.state().activity, server::ActivityState::installing,
                                  "Скачиваем", 10,
                                  {.received = received, .total = 100, .bytes_per_second = 50});
  };
  report(10);
  service.clock().advance(std::chrono::milliseconds(2900));
  EXPECT_EQ(activity_of(service), R"({"download":{"bytesPerSecond":50,"received":10,"total":100},)"
                                  R"("message":"Скачиваем","progress":10,"state":"installing"})");
  service.clock().advance(std::chrono::milliseconds(100));
  EXPECT_NE(activity_of(service).find("bytesPerSecond"), std::string::npos) << "3 s is fresh";
  service.clock().advance(std::chrono::milliseconds(500));
  EXPECT_EQ(activity_of(service), R"({"download":{"received":10,"total":100},)"
                                  R"("message":"Скачиваем","progress":10,"state":"installing"})");
  // The clock stands still here: the new report alone makes the rate fresh again.
  report(20);
  EXPECT_NE(activity_of(service).find(R"("bytesPerSecond":50,"received":20)"), std::string::npos);
}

// The request names other paths and another Java and is still accepted with 200. The saved file
// shows that these were passed over without an error and that only the memory, 2048, came from the
// body.
TEST(SettingsRoute, TheManagedLayoutTakesOnlyTheMemory) {
  LocalService service;
  const RawResponse response = service.desktop_post(
      "/api/desktop/settings",
      R"({"archive":"/elsewhere/a.zip","minecraft":"/elsewhere","java":"/usr/bin/java","memory":2048})");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "{}");
  const std::string managed = service.managed_dir().string();
  // The file is compared byte for byte: two-space indent, no newline at the end, and the keys as
  // archive, minecraft, java, memory, not in the alphabetical order of the status reply.
  EXPECT_EQ(test_support::read_file(service.data_dir() / "settings.json"),
            "{\n  \"archive\": \"" + managed + "/harbor-pack.zip\",\n  \"minecraft\": \"" +
                managed + "/minecraft\",\n  \"java\": \"" + platform::host().game_java_file +
                "\",\n  \"memory\": 2048\n}");
  EXPECT_EQ(service.state().settings.copy().memory, 2048u);
}

// The file loaded at start holds paths of its own so that two behaviours can be told apart: if
// missing members kept their current values, /old/a.zip and /old/mc would survive the change. They
// go back to default_settings() instead.
TEST(SettingsRoute, WithoutAManagedFolderMissingMembersTakeTheDefaults) {
  LocalService service(server_test::ServiceOptions().without_managed_folder().before_start(
      [](const fs::path& data_dir) {
        test_support::write_file(data_dir / "settings.json",
                                 R"({"archive":"/old/a.zip","minecraft":"/old/mc","java":"java"})");
      }));
  const settings::Settings defaults = settings::default_settings();
  const RawResponse response = service.desktop_post("/api/desktop/settings", R"({"memory":2048})");
  EXPECT_EQ(response.status, 200) << response.body;
  const settings::Settings now = service.state().settings.copy();
  EXPECT_EQ(now.archive, defaults.archive);
  EXPECT_EQ(now.minecraft, defaults.minecraft);
  EXPECT_EQ(now.java, defaults.java);
  EXPECT_EQ(now.memory, 2048u);
}

TEST(SettingsRoute, ARefusedChangeLeavesFileAndMemoryAsTheyWere) {
  LocalService service(server_test::ServiceOptions().before_start([](const fs::path& data_dir) {
    // Spelled unlike the service's own output, on one line and with a single member, so that even
    // saving the same settings again would show as a changed file.
    test_support::write_file(data_dir / "settings.json", "{ \"memory\": 3072 }");
  }));
  const fs::path file = service.data_dir() / "settings.json";
  const settings::Settings before = service.state().settings.copy();
  struct Case {
    std::string body;
    std::string error_start;
  };
  // The first two bodies are well formed but out of range: 1023 is too little, and 8193 is one
  // above the 8192 MB the service is told it has. The others fail as JSON fields: a string, a
  // fraction, a negative number, and a repeated key even though both values agree. Their message
  // goes on with a detail after the colon, so only its start is compared.
  const Case cases[] = {
      {R"({"memory":1023})",
       R"({"error":"Объём памяти должен быть в пределах доступного диапазона."})"},
      {R"({"memory":8193})",
       R"({"error":"Объём памяти должен быть в пределах доступного диапазона."})"},
      {R"({"memory":"2048"})", R"({"error":"Неверный формат полей.: )"},
      {R"({"memory":2048.5})", R"({"error":"Неверный формат полей.: )"},
      {R"({"memory":-1})", R"({"error":"Неверный формат полей.: )"},
      {R"({"memory":2048,"memory":2048})", R"({"error":"Неверный формат полей.: )"},
  };
  for (const auto& test : cases) {
    const RawResponse response = service.desktop_post("/api/desktop/settings", test.body);
    EXPECT_EQ(response.status, 400) << test.body;
    EXPECT_TRUE(response.body.starts_with(test.error_start)) << response.body;
    EXPECT_EQ(test_support::read_file(file), "{ \"memory\": 3072 }");
    EXPECT_EQ(service.state().settings.copy(), before);
  }
}

TEST(SettingsRoute, AFailedSaveChangesNothingInMemory) {
  LocalService service;
  // The file inside turns settings.json into a directory that is not empty. A file cannot take its
  // place, so the save has to fail.
  test_support::write_file(service.data_dir() / "settings.json" / "in-the-way", "x");
  const RawResponse response = service.desktop_post("/api/desktop/settings", R"({"memory":2048})");
  EXPECT_EQ(response.status, 400);
  // 4096 is the value the service started with: 2048 must not stay in the live settings when it
  // could not be written to disk.
  EXPECT_EQ(service.state().settings.copy().memory, 4096u);
}

// The body {} is wrong for all six routes, which makes the order of the checks visible: 401
// without a session means the body's fault was not reported first, and the same body with a
// session gets 400. A route that read its body first would give 400 both times.
TEST(JobRoutes, TheSessionIsAskedForBeforeTheBody) {
  LocalService service;
  const std::string token = session_token(service);
  for (const char* path : {"/api/desktop/catalog/install", "/api/desktop/catalog/update",
                           "/api/desktop/catalog/reinstall", "/api/desktop/catalog/delete",
                           "/api/desktop/catalog/play", "/api/desktop/maps/play"}) {
    const RawResponse without = service.desktop_post(path, "{}");
    EXPECT_EQ(without.status, 401) << path;
    EXPECT_EQ(without.body, R"({"error":"Войдите в профиль."})");
    const RawResponse with = service.desktop_post(path, "{}", LocalService::session(token));
    EXPECT_EQ(with.status, 400) << path;
    EXPECT_TRUE(with.body.starts_with(R"({"error":"Неверный формат полей.: )")) << with.body;
  }
}

// The session is valid and the body has its fields, so the request gets past both of those checks
// and is refused for the missing folder. The activity must still be idle, since a refused start
// may not leave the status claimed by a job that never ran.
TEST(JobRoutes, AMapPlayWithoutAChosenFolderIsRefusedAndTheStatusStays) {
  LocalService service;
  const std::string token = session_token(service);
  const RawResponse response = service.desktop_post(
      "/api/desktop/maps/play", R"({"id":"world","version":"1.21.1"})", LocalService::session(token));
  EXPECT_EQ(response.status, 400);
  EXPECT_EQ(response.body, R"({"error":"Выберите папку с картами."})");
  EXPECT_EQ(activity_of(service), kIdle);
}

// Waits until the job the route started has left its busy claim.
std::string settled_activity(LocalService& service) {
  // Tries 500 times, 10 ms apart, so for 5 seconds or a little more, then returns whatever the
  // status shows and leaves the failure to the caller's comparison. Unlike
  // server_test::settled_activity(), it goes through the HTTP route, returns JSON text and takes
  // just starting and installing as busy.
  for (int i = 0; i < 500; ++i) {
    const std::string now = activity_of(service);
    if (now.find(R"("state":"starting")") == std::string::npos &&
        now.find(R"("state":"installing")") == std::string::npos) {
      return now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return activity_of(service);
}

// The routes fail in two ways. Install sees before any job starts that it has no source, so it
// answers 400 and the status stays idle. Play answers 200 as soon as its job is started, and the
// job's failure appears only in the activity, so a 200 here does not mean that the game runs.
TEST(JobRoutes, PlayAndInstallAskForASignedInPlayerAndStartTheirJobs) {
  LocalService service(ServiceOptions{}.without_managed_folder());
  const std::string token = session_token(service);
  // The body carries the id that catalog play needs, so the missing session is what is left to
  // refuse.
  for (const char* path : {"/api/desktop/play", "/api/desktop/install", "/api/desktop/catalog/play"}) {
    EXPECT_EQ(service.desktop_post(path, R"({"id":"orchid"})").status, 401) << path;
  }
  // Without a site and an archive there is nothing to install from.
  const RawResponse install = service.desktop_post("/api/desktop/install", "{}", LocalService::session(token));
  EXPECT_EQ(install.status, 400);
  EXPECT_EQ(install.body, R"({"error":"Сайт со сборками недоступен."})");
  EXPECT_EQ(activity_of(service), kIdle);

  const RawResponse play = service.desktop_post("/api/desktop/play", "{}", LocalService::session(token));
  EXPECT_EQ(play.status, 200);
  EXPECT_EQ(play.body, "{}");
  // The play reply was already sent, so the job's error can be seen only by waiting for the status
  // to settle. The wait also lets this job finish before the catalog play below asks for the next
  // one.
  EXPECT_EQ(settled_activity(service),
            R"({"message":"Сначала установите сборку.","progress":0,"state":"error"})");

  const RawResponse catalog =
      service.desktop_post("/api/desktop/catalog/play", R"({"id":"orchid"})", LocalService::session(token));
  EXPECT_EQ(catalog.status, 200);
  EXPECT_NE(settled_activity(service).find(R"("state":"error")"), std::string::npos);
}

// No session is sent, and the replies do not ask for one. A missing site is an ordinary answer for
// the catalog, 200 with an empty list, but an error for the profile, its skin and its cape, which
// give 503 with one shared message.
TEST(WithoutSite, TheCatalogIsEmptyAndTheProfileUnavailable) {
  LocalService service;
  const RawResponse catalog = service.desktop_get("/api/desktop/catalog");
  EXPECT_EQ(catalog.status, 200);
  EXPECT_EQ(catalog.body, R"({"maps":[]})");
  for (const char* path :
       {"/api/desktop/profile", "/api/desktop/profile/skin", "/api/desktop/profile/cape"}) {
    const RawResponse response = service.desktop_get(path);
    EXPECT_EQ(response.status, 503) << path;
    EXPECT_EQ(response.body, R"({"error":"Профиль сайта недоступен."})");
  }
}

}  // namespace
