#pragma once
// What the window placement needs to know of a monitor.

namespace platform {

// All figures in physical pixels; `scale` is physical pixels per logical one.
// When the system cannot tell the work area, it is the monitor's rectangle;
// when it cannot tell that either, the figures are 0.
struct ScreenFigures {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  double scale = 1.0;
};

}  // namespace platform
