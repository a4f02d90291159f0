/*
 * Copies the given bytes into a picture of fixed size and hands it out once the platform's check
 * has accepted it.
 */
#include "main/window_icon.hpp"

namespace main {

Result<platform::RgbaPicture> window_icon(std::span<const std::uint8_t> bytes) {
  platform::RgbaPicture picture{kWindowIconSide, kWindowIconSide, {bytes.begin(), bytes.end()}};
  if (auto checked = platform::check_rgba_picture(picture); !checked) {
    return std::unexpected(std::move(checked.error()).context("Не удалось загрузить иконку окна."));
  }
  return picture;
}

}  // namespace main
