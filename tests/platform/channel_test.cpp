#include "platform/channel.hpp"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(Channel, DeliversInOrderAndEndsWhenEverySenderIsGone) {
  auto [sender, receiver] = platform::make_channel<std::string>();
  std::thread producer([copy = sender] {
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(copy.send(std::to_string(i)));
  });
  {
    auto dropped = std::move(sender);  // the last sender outside the thread
  }
  std::vector<std::string> got;
  while (auto message = receiver.receive()) got.push_back(*message);
  producer.join();
  ASSERT_EQ(got.size(), 1000u);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(got[i], std::to_string(i));
}

TEST(Channel, SendFailsOnceTheReceiverIsGone) {
  auto [sender, receiver] = platform::make_channel<int>();
  EXPECT_TRUE(sender.send(1));
  EXPECT_EQ(receiver.try_receive(), 1);
  EXPECT_EQ(receiver.try_receive(), std::nullopt);
  {
    auto gone = std::move(receiver);
  }
  EXPECT_FALSE(sender.send(2));
}

TEST(Channel, MessagesSentBeforeTheLastSenderLeavesAreStillReceived) {
  auto [sender, receiver] = platform::make_channel<int>();
  sender.send(7);
  {
    auto gone = std::move(sender);
  }
  EXPECT_EQ(receiver.receive(), 7);
  EXPECT_EQ(receiver.receive(), std::nullopt);
}

// A bounded wait tells a message, a passed deadline and the end of the
// senders apart, and delivers what is queued before reporting the end.
TEST(Channel, BoundedWaitTellsMessageDeadlineAndEndApart) {
  using platform::ReceiveEnd;
  const auto past = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  auto [sender, receiver] = platform::make_channel<int>();
  EXPECT_EQ(receiver.receive_until(past), std::unexpected(ReceiveEnd::deadline_passed));
  sender.send(1);
  sender.send(2);
  EXPECT_EQ(receiver.receive_until(past), 1);
  {
    auto gone = std::move(sender);
  }
  EXPECT_EQ(receiver.receive_until(past), 2);
  EXPECT_EQ(receiver.receive_until(past), std::unexpected(ReceiveEnd::senders_gone));
}

// A sender leaving while the receiver waits wakes it at once.
TEST(Channel, BoundedWaitEndsWhenTheLastSenderLeavesMeanwhile) {
  auto [sender, receiver] = platform::make_channel<int>();
  std::thread leaving([gone = std::move(sender)] {});
  const auto far = std::chrono::steady_clock::now() + std::chrono::hours(1);
  EXPECT_EQ(receiver.receive_until(far), std::unexpected(platform::ReceiveEnd::senders_gone));
  leaving.join();
}

}  // namespace
