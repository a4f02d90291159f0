#pragma once
// Hexadecimal text to bytes, digits of either case, with the decoder's own
// texts for an odd length and for the first character that is not a digit.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/app_error.hpp"

namespace update {

Result<std::vector<std::uint8_t>> decode_hex(std::string_view text);

}  // namespace update
