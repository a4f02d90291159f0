// The catalog routes end to end: the local service starts the job, the job
// installs or removes through the fake site, and the status record tells
// the outcome.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "server/catalog_fixture.hpp"
#include "server/state/activity_setters.hpp"
#include "storage/json.hpp"

namespace {

namespace fs = std::filesystem;
using server::ActivityState;
using server_test::CatalogFixture;
using server_test::LocalService;
using test_support::FailingFileOperations;
using test_support::FakeReply;
using test_support::RawResponse;

// Requests carry the session token made in `SetUp`, after the account exists. `fixture` stands
// above `sha` because publishing needs it.
class CatalogJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture.site.add_account("Alex", "alex@example.com", "correct horse");
    token = fixture.site.open_session("Alex");
  }
  RawResponse post(const std::string& action, const std::string& body) {
    return fixture.service->desktop_post("/api/desktop/catalog/" + action, body,
                                         LocalService::session(token));
  }
  // Waits for the job to leave its busy state.
  server::Activity settled() {
    // 3000 tries of 10 ms give the job about 30 seconds. After that the still busy snapshot is
    // returned, so a stuck job fails the caller's checks instead of hanging the test.
    for (int i = 0; i < 3000; ++i) {
      const server::Activity now = fixture.state().activity.snapshot();
      if (!server::is_busy_state(now.state)) return now;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fixture.state().activity.snapshot();
  }
  // The 200 reply with an empty object says only that the job was accepted; its outcome is read
  // from the activity. `settled` stops at the first state that is not busy, so the job has to be
  // marked busy by the time the reply arrives.
  server::Activity run(const std::string& action, const std::string& body = R"({"id":"forest"})") {
    const RawResponse response = post(action, body);
    EXPECT_EQ(response.status, 200) << response.body;
    EXPECT_EQ(response.body, "{}");
    return settled();
  }

  CatalogFixture fixture;
  std::string sha = fixture.publish("forest", {{"saves/Shipped/level.dat", "shipped world"}});
  std::string token;
};

TEST_F(CatalogJobs, AMalformedIdIsRefusedAndTheStatusKeepsItsState) {
  // A finished status is put in place first, so a refused request that wrote to the activity would
  // be seen.
  server::set_activity(fixture.state().activity, ActivityState::done, "Сборка установлена", 100);
  // Covers an empty id, one of 33 letters, a capital, an underscore and two names that Windows
  // reserves for devices, which could not serve as folder names there.
  const std::vector<std::string> ids{"", std::string(33, 'a'), "Abc", "a_b", "con", "com1"};
  for (const std::string& id : ids) {
    const RawResponse response = post("install", storage::JsonValue{{"id", id}}.dump());
    EXPECT_EQ(response.status, 400) << id;
    EXPECT_EQ(response.body, R"({"error":"Некорректный идентификатор карты."})") << id;
    const auto now = fixture.state().activity.snapshot();
    EXPECT_EQ(now.state, ActivityState::done) << id;
    EXPECT_EQ(now.message, "Сборка установлена") << id;
  }
  EXPECT_EQ(fixture.description_requests("forest"), 0u);
}

TEST_F(CatalogJobs, EachActionEndsWithItsMessage) {
  struct Case {
    const char* action;
    const char* message;
  };
  // The order matters, as the actions work on one fixture and each finds what the one before left.
  // The second delete meets no instance and still has to end with the same message.
  const Case cases[] = {
      {"install", "Сборка установлена"},
      {"update", "Сборка обновлена. Старый мир сохранён."},
      {"reinstall", "Сборка переустановлена"},
      {"delete", "Сборка удалена. Миры сохранены."},
      {"delete", "Сборка удалена. Миры сохранены."},
  };
  for (const Case& test : cases) {
    // The id goes in as an array here and as an object in the default body of `run`, so both forms
    // are covered.
    const server::Activity end = run(test.action, R"(["forest"])");
    EXPECT_EQ(end.state, ActivityState::done) << test.action;
    EXPECT_EQ(end.message, test.message) << test.action;
    EXPECT_EQ(end.progress, 100) << test.action;
  }
  EXPECT_FALSE(fs::exists(fixture.instance("forest", sha)));
  // The shipped world counts as a saved world too: deleting moves the whole saves folder, whoever
  // made its contents.
  EXPECT_TRUE(fs::is_directory(fixture.saved_worlds("forest", sha) / "Shipped"));
}

TEST_F(CatalogJobs, AFailedReinstallEndsInErrorWithTheWholeChain) {
  ASSERT_EQ(run("install").state, ActivityState::done);
  // Set after the install, so that only the reinstall meets it, at the point where the live
  // instance would be moved aside.
  fixture.files.fail_when(FailingFileOperations::rename_from(fixture.instance("forest", sha)));
  const server::Activity end = run("reinstall");
  EXPECT_EQ(end.state, ActivityState::error);
  EXPECT_EQ(end.message, "Не удалось заменить сборку. Закройте Minecraft и повторите.: " +
                             FailingFileOperations::refused_text(fixture.instance("forest", sha)));
  EXPECT_EQ(end.progress, 0);
}

TEST_F(CatalogJobs, ASecondRequestWhileAJobRunsIsRefusedAndTheFirstFinishes) {
  // The gate holds the site's reply back and so keeps the first job busy for as long as the test
  // needs. A shared future can be copied into the handler.
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  const std::string published =
      storage::JsonValue{
          {"build", {{"sha256", sha}, {"bytes", fixture.archive_bytes(sha).size()}}}}
          .dump();
  fixture.site.server().serve("GET", "/api/maps/forest",
                      [opened, published](const test_support::RecordedRequest&) {
    opened.wait();
    return FakeReply::json(200, published);
  });
  ASSERT_EQ(post("install", R"({"id":"forest"})").status, 200);
  // Once the request is counted, the first job has reached the site and is held there. Without
  // this wait the second request and the snapshot could come before the job reported its step.
  while (fixture.description_requests("forest") == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A different action on purpose: one running job blocks the others, not just a repeat of itself.
  const RawResponse second = post("delete", R"({"id":"forest"})");
  EXPECT_EQ(second.status, 400);
  EXPECT_EQ(second.body,
            R"({"error":"Дождитесь завершения текущей операции или закройте Minecraft."})");
  const auto busy = fixture.state().activity.snapshot();
  EXPECT_EQ(busy.state, ActivityState::installing);
  EXPECT_EQ(busy.message, "Проверяем сборку");
  // The job can only finish after this, so the wait for the end has to come later.
  gate.set_value();
  const server::Activity end = settled();
  EXPECT_EQ(end.state, ActivityState::done);
  EXPECT_EQ(end.message, "Сборка установлена");
  EXPECT_TRUE(fs::is_regular_file(fixture.instance("forest", sha) / "catalog-ready"));
}

}  // namespace
