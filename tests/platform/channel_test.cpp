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

}  // namespace
