#include "discord/presence_thread.hpp"

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(PresenceCell, NothingIsSentBeforeTheCellIsSet) {
  discord::PresenceCell presence;
  EXPECT_FALSE(presence.is_set());
  EXPECT_FALSE(presence.send(std::nullopt));
}

TEST(PresenceCell, IsFilledOnceEvenByRacingCallers) {
  discord::PresenceCell presence;
  std::atomic<int> made = 0;
  std::optional<platform::Receiver<discord::PresenceMessage>> kept;
  std::latch start(4);
  std::vector<std::thread> callers;
  for (int i = 0; i < 4; ++i) {
    callers.emplace_back([&] {
      start.arrive_and_wait();
      presence.init_once([&] {
        ++made;
        auto [sender, receiver] = platform::make_channel<discord::PresenceMessage>();
        kept.emplace(std::move(receiver));
        return std::move(sender);
      });
    });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(made.load(), 1);
  ASSERT_TRUE(presence.send(storage::JsonValue{{"details", "Главное меню"}}));
  auto message = kept->try_receive();
  ASSERT_TRUE(message && *message);
  EXPECT_EQ((**message)["details"], "Главное меню");
}

TEST(PresenceThread, StartsOnceAndTakesEveryMessage) {
  discord::PresenceCell presence;
  discord::spawn_presence_thread(presence);
  discord::spawn_presence_thread(presence);
  ASSERT_TRUE(presence.is_set());
  // The thread holds the receiving end, so sends go through and never block.
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(presence.send(storage::JsonValue{{"n", i}}));
  EXPECT_TRUE(presence.send(std::nullopt));
}

}  // namespace
