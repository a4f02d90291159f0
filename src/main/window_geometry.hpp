#pragma once
// Size and place of the launcher window on the primary monitor's work area.

#include "platform/launcher_window.hpp"
#include "platform/screen.hpp"

namespace main {

struct WindowPlacement {
  platform::PixelSize inner_size;    // logical pixels
  platform::PixelSize minimum_size;  // logical pixels
  platform::PixelPoint position;     // physical pixels, before centring
  bool operator==(const WindowPlacement&) const = default;
};

// 1200 × 775 logical pixels with a minimum of 950 × 665, each cut to the
// work area; placed at the work area's top-left corner.
WindowPlacement initial_placement(const platform::ScreenFigures& screen);

// The outer top-left corner that centres a window of `outer` physical pixels
// in the work area; a window larger than the area starts at its corner.
platform::PixelPoint centred_position(const platform::ScreenFigures& screen,
                                      platform::PixelSize outer);

}  // namespace main
