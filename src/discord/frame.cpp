/*
 * Encodes frames for sending and cuts the received byte stream back into frames. Integers are put
 * together byte by byte, so the host's byte order does not matter. On the receiving side, append
 * adds bytes and take moves start_ past each whole frame.
 */
#include "discord/frame.hpp"

#include "discord/ipc_texts.hpp"

namespace discord {

namespace {

void append_u32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::uint32_t read_u32(std::string_view bytes) {
  std::uint32_t value = 0;
  // Goes from the last byte to the first: 01 02 00 00 gives 0x0201, or 513.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

}  // namespace

std::string encode_frame(std::uint32_t opcode, std::string_view payload) {
  std::string bytes;
  bytes.reserve(kFrameHeaderBytes + payload.size());
  append_u32(bytes, opcode);
  append_u32(bytes, static_cast<std::uint32_t>(payload.size()));
  bytes.append(payload);
  return bytes;
}

void FrameBuffer::append(std::string_view bytes) {
  bytes_.erase(0, start_);
  start_ = 0;
  // Bytes beyond room() are dropped silently, so callers must limit their read to it.
  bytes_.append(bytes.substr(0, room()));
}

Result<std::optional<DiscordFrame>> FrameBuffer::take() {
  const std::string_view view = unread();
  if (view.size() < kFrameHeaderBytes) return std::nullopt;
  const std::size_t length = read_u32(view.substr(4, 4));
  // Must come before the wait for more bytes: such a frame could never fit the buffer and would
  // stay incomplete forever.
  if (length > kMaxFramePayload) return fail(texts::kFrameTooLarge);
  if (view.size() < kFrameHeaderBytes + length) return std::nullopt;
  DiscordFrame frame{read_u32(view.substr(0, 4)),
                     std::string(view.substr(kFrameHeaderBytes, length))};
  start_ += kFrameHeaderBytes + length;
  return frame;
}

}  // namespace discord
