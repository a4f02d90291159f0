#pragma once
// The window's icon: 64 × 64 pixels, rows from the top down, four bytes a
// pixel (red, green, blue, alpha), compiled into the executable.

#include <cstdint>
#include <span>

#include "platform/launcher_window.hpp"

namespace main {

inline constexpr int kWindowIconSide = 64;

// The embedded bytes (window_icon.rgba, made from the launcher's picture).
std::span<const std::uint8_t> window_icon_bytes();

// The icon as a picture; fails, with the text the start-up reports, when the
// bytes do not make a 64 × 64 picture.
Result<platform::RgbaPicture> window_icon(std::span<const std::uint8_t> bytes);

}  // namespace main
