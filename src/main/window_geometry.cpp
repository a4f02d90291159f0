/*
 * Works out the window's sizes and position from the screen figures: first sizes in logical
 * pixels, then a centred position in physical ones once the outer size is known.
 */
#include "main/window_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace main {

namespace {

// The work area in logical pixels, cut to `limit`.
int logical_up_to(int physical, double scale, int limit) {
  // A scale of zero or less counts as 1. A width of 1366 at scale 1.5 gives 910, below both width
  // limits, so the starting and minimum widths are equal.
  const double logical = std::floor(physical / (scale > 0 ? scale : 1.0));
  return static_cast<int>(std::min(logical, static_cast<double>(limit)));
}

int centred(int start, int available, int used) {
  // 1920 available and 1200 used gives an offset of 360; an oversized window stays at the start
  // edge.
  return start + std::max(available - used, 0) / 2;
}

}  // namespace

WindowPlacement initial_placement(const platform::ScreenFigures& screen) {
  return {
      .inner_size = {logical_up_to(screen.width, screen.scale, 1200),
                     logical_up_to(screen.height, screen.scale, 775)},
      .minimum_size = {logical_up_to(screen.width, screen.scale, 950),
                       logical_up_to(screen.height, screen.scale, 665)},
      .position = {screen.left, screen.top},
  };
}

platform::PixelPoint centred_position(const platform::ScreenFigures& screen,
                                      platform::PixelSize outer) {
  return {centred(screen.left, screen.width, outer.width),
          centred(screen.top, screen.height, outer.height)};
}

}  // namespace main
