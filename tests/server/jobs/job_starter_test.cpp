/*
 * Starts jobs on a local service's shared state and checks the activity record they leave behind.
 * start_job claims the record with the given state and message, then hands the body to a new
 * thread; a refused claim or a thread that can't start comes back as an error. The outcome of a
 * started job is read through settled_activity, because the body may still be running when
 * start_job returns.
 */
#include "server/jobs/job_starter.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "server/local_service.hpp"
#include "server/state/activity_setters.hpp"

namespace {

using server::ActivityState;
using server_test::LocalService;

TEST(JobStarter, TheClaimIsSeenByTheBodyWhichRunsOnAThreadOfItsOwn) {
  LocalService service;
  std::atomic<bool> ran = false;
  const auto caller = std::this_thread::get_id();
  auto started = server::start_job(service.shared_state(), ActivityState::installing, "Готовим",
                                   [&] {
                                     // Read inside the body, so it shows that the claim was in
                                     // place before the body began.
                                     const auto seen = service.state().activity.snapshot();
                                     EXPECT_EQ(seen.state, ActivityState::installing);
                                     EXPECT_EQ(seen.message, "Готовим");
                                     EXPECT_NE(std::this_thread::get_id(), caller);
                                     // The body ends the busy state itself; this done message is
                                     // what settled_activity returns below.
                                     server::set_activity(service.state().activity,
                                                          ActivityState::done, "Готово", 100);
                                     ran = true;
                                   });
  ASSERT_TRUE(started) << started.error().whole();
  EXPECT_EQ(server_test::settled_activity(service.state()).message, "Готово");
  EXPECT_TRUE(ran);
}

TEST(JobStarter, ABusyActivityRefusesTheJobAndStaysAsItWas) {
  LocalService service;
  server::set_activity(service.state().activity, ActivityState::running, "Minecraft запущен", 100);
  bool ran = false;
  auto started = server::start_job(service.shared_state(), ActivityState::installing, "Готовим",
                                   [&] { ran = true; });
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().whole(), server::kBusyText);
  // A refusal writes nothing: state and message are still those set before the call, not
  // installing with "Готовим".
  const auto now = service.state().activity.snapshot();
  EXPECT_EQ(now.state, ActivityState::running);
  EXPECT_EQ(now.message, "Minecraft запущен");
  EXPECT_FALSE(ran);
}

TEST(JobStarter, AThreadThatCannotStartEndsInErrorNotInTheBusyClaim) {
  LocalService service;
  // Takes the place of real thread creation and fails without calling the function it is given, so
  // the failure can be repeated at will.
  const server::ThreadStarter refusing = [](std::function<void()>) -> Status {
    return std::unexpected(AppError::message("Resource temporarily unavailable"));
  };
  auto started = server::start_job(service.shared_state(), ActivityState::installing, "Готовим",
                                   [] {}, refusing);
  ASSERT_FALSE(started);
  // The launcher's own sentence, then a colon and the cause. The caller and the activity record
  // get the same text.
  const std::string expected = "Не удалось запустить операцию.: Resource temporarily unavailable";
  EXPECT_EQ(started.error().whole(), expected);
  const auto now = service.state().activity.snapshot();
  EXPECT_EQ(now.state, ActivityState::error);
  EXPECT_EQ(now.message, expected);
}

TEST(JobStarter, ABodyThatThrowsEndsInError) {
  LocalService service;
  auto started = server::start_job(service.shared_state(), ActivityState::starting, "Запускаем",
                                   [] { throw std::runtime_error("boom"); });
  // Starting succeeded; the exception comes later on the job's thread, so only the activity can
  // report it. The record shows the fixed text, without "boom".
  ASSERT_TRUE(started);
  const auto now = server_test::settled_activity(service.state());
  EXPECT_EQ(now.state, ActivityState::error);
  EXPECT_EQ(now.message, server::kJobFailedText);
}

}  // namespace
