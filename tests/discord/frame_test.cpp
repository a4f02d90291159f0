/*
 * Checks the framing of Discord messages on bytes in memory, without a socket: encode_frame for
 * the way out and FrameBuffer for the way in. A frame is a header of 8 bytes, opcode and then
 * payload length, followed by the payload. The tests append bytes to a buffer and take frames off
 * its front. A take has three outcomes: a frame, an empty optional while bytes are missing, and an
 * error when the announced length is over 65536.
 */
#include "discord/frame.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using discord::DiscordFrame;

// A frame header announcing `length` bytes, whatever follows it.
std::string header(std::uint32_t opcode, std::uint32_t length) {
  std::string bytes;
  for (const std::uint32_t value : {opcode, length}) {
    // The lowest byte goes first, so a length of 65536 becomes 00 00 01 00.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(value >> shift));
  }
  return bytes;
}

TEST(DiscordFrame, EncodesOpcodeAndLengthLittleEndianBeforeThePayload) {
  // The expected strings are built with an explicit length, since they contain zero bytes at which
  // a plain literal would end.
  EXPECT_EQ(discord::encode_frame(1, "{}"), std::string("\x01\0\0\0\x02\0\0\0{}", 10));
  EXPECT_EQ(discord::encode_frame(0x04030201, ""), std::string("\x01\x02\x03\x04\0\0\0\0", 8));
  const std::string big(300, 'x');
  // 300 is 1 * 256 + 44, hence the length bytes 2c 01.
  EXPECT_EQ(discord::encode_frame(3, big).substr(0, 8), std::string("\x03\0\0\0\x2c\x01\0\0", 8));
}

// What one take gives for the bytes received, and what stays unread.
TEST(DiscordFrame, TakesWholeFramesOffTheFrontOnly) {
  const std::string ping = discord::encode_frame(3, "abc");
  const std::string message = discord::encode_frame(1, "{\"a\":1}");
  struct Case {
    const char* name;
    std::string received;
    std::optional<DiscordFrame> taken;
    std::string left;
  };
  // The ping is 11 bytes long, so 7 bytes cut it inside the header and 10 leave it one payload
  // byte short. In both cases nothing may be removed from the buffer.
  const Case cases[] = {
      {"empty", "", std::nullopt, ""},
      {"part of a header", ping.substr(0, 7), std::nullopt, ping.substr(0, 7)},
      {"header without all its payload", ping.substr(0, 10), std::nullopt, ping.substr(0, 10)},
      {"one whole frame", ping, DiscordFrame{3, "abc"}, ""},
      {"two frames: the first taken", ping + message, DiscordFrame{3, "abc"}, message},
      {"a frame and part of the next", message + ping.substr(0, 5), DiscordFrame{1, "{\"a\":1}"},
       ping.substr(0, 5)},
      {"empty payload", header(2, 0), DiscordFrame{2, ""}, ""},
      {"the largest payload", header(1, 65536) + std::string(65536, 'x'),
       DiscordFrame{1, std::string(65536, 'x')}, ""},
  };
  for (const auto& c : cases) {
    discord::FrameBuffer buffer;
    buffer.append(c.received);
    auto taken = buffer.take();
    ASSERT_TRUE(taken) << c.name;
    EXPECT_EQ(*taken, c.taken) << c.name;
    EXPECT_EQ(buffer.unread(), c.left) << c.name;
  }
}

// Many frames received at once are taken one after another, and the bytes
// that came later join the partial frame left at the end.
TEST(DiscordFrame, FramesTakenInTurnAndAPartialFrameCompletedLater) {
  std::string received;
  for (int n = 0; n < 1000; ++n) received += discord::encode_frame(1, std::to_string(n));
  const std::string last = discord::encode_frame(3, "last");
  // Nine bytes are the whole header and the first letter of the payload.
  received += last.substr(0, 9);
  discord::FrameBuffer buffer;
  buffer.append(received);
  for (int n = 0; n < 1000; ++n) {
    auto taken = buffer.take();
    ASSERT_TRUE(taken && *taken) << n;
    EXPECT_EQ((*taken)->payload, std::to_string(n));
  }
  EXPECT_EQ(buffer.take(), std::nullopt);
  EXPECT_EQ(buffer.unread(), last.substr(0, 9));
  buffer.append(last.substr(9));
  EXPECT_EQ(buffer.take(), (DiscordFrame{3, "last"}));
  EXPECT_EQ(buffer.unread(), "");
}

// The unread bytes stay within one largest frame: the buffer keeps no more
// than its room (the poll reads no more, so the rest waits on the socket).
TEST(DiscordFrame, TheUnreadBytesStayWithinOneLargestFrame) {
  discord::FrameBuffer buffer;
  EXPECT_EQ(buffer.room(), discord::FrameBuffer::kMaxUnread);
  const std::string partial = header(1, 65536) + std::string(100, 'x');
  buffer.append(partial);
  EXPECT_EQ(buffer.room(), discord::FrameBuffer::kMaxUnread - partial.size());
  // The header and 100 bytes take up 108 of 65544, which leaves room for 65436. The 50 bytes
  // beyond that are dropped, and 100 + 65436 gives exactly the payload announced.
  buffer.append(std::string(buffer.room() + 50, 'x'));
  EXPECT_EQ(buffer.unread().size(), discord::FrameBuffer::kMaxUnread);
  EXPECT_EQ(buffer.room(), 0u);
  EXPECT_EQ(buffer.take(), (DiscordFrame{1, std::string(65536, 'x')}));
  EXPECT_EQ(buffer.room(), discord::FrameBuffer::kMaxUnread);
}

TEST(DiscordFrame, ALengthOverTheLimitIsRefusedAsSoonAsTheHeaderIsThere) {
  // These are the smallest length refused and the largest a header can hold; adding the header
  // size to the latter in 32 bits would wrap round to a small number.
  for (const std::uint32_t length : {65537u, 0xFFFFFFFFu}) {
    discord::FrameBuffer buffer;
    buffer.append(header(1, length) + "{");
    const std::string before(buffer.unread());
    auto taken = buffer.take();
    ASSERT_FALSE(taken) << length;
    EXPECT_EQ(taken.error().whole(), "Discord frame is too large");
    // The refusal consumes nothing: the header and the byte after it are still unread.
    EXPECT_EQ(buffer.unread(), before);
  }
}

}  // namespace
