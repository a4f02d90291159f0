#pragma once
// The launcher's Discord application id, sent in the handshake.

#include <string_view>

namespace discord {

// Compiled in from the build configuration: 19 decimal digits.
extern const std::string_view kApplicationId;

}  // namespace discord
