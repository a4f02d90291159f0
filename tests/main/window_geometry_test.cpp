/*
 * Checks the launcher window's first size and its centring against tables of screens. Sizes are in
 * logical pixels, the work area divided by the scale, while centring works in the screen's own
 * pixels.
 */
#include "main/window_geometry.hpp"

#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::PixelPoint;
using platform::PixelSize;
using platform::ScreenFigures;

struct PlacementCase {
  ScreenFigures screen;
  main::WindowPlacement expected;
};

// At 1280x680 and scale 1.25 the area is 1024x544 logical pixels, so the size 1200x775 becomes
// 1024x544 and the minimum 950x665 becomes 950x544. Fractions are dropped: 1366 / 1.5 gives 910.
TEST(WindowPlacement, SizesAreCutToTheWorkAreaInLogicalPixels) {
  const std::vector<PlacementCase> cases = {
      {{0, 0, 1920, 1040, 1.0}, {{1200, 775}, {950, 665}, {0, 0}}},
      {{0, 0, 1280, 680, 1.25}, {{1024, 544}, {950, 544}, {0, 0}}},
      {{0, 0, 3840, 2100, 2.0}, {{1200, 775}, {950, 665}, {0, 0}}},
      {{0, 0, 1366, 728, 1.5}, {{910, 485}, {910, 485}, {0, 0}}},
      {{0, 0, 800, 600, 1.0}, {{800, 600}, {800, 600}, {0, 0}}},
      {{100, 40, 1000, 700, 1.0}, {{1000, 700}, {950, 665}, {100, 40}}},
      {{-1920, 0, 1920, 1080, 1.0}, {{1200, 775}, {950, 665}, {-1920, 0}}},
      {{0, 0, 0, 0, 1.0}, {{0, 0}, {0, 0}, {0, 0}}},
  };
  for (const auto& c : cases) {
    const auto placement = main::initial_placement(c.screen);
    EXPECT_EQ(placement, c.expected)
        << c.screen.width << "x" << c.screen.height << " at " << c.screen.scale;
  }
}

struct CentreCase {
  ScreenFigures screen;
  PixelSize outer;
  PixelPoint expected;
};

// Half of the free space is added to the area's start: (1040 - 775) / 2 gives 132. A window larger
// than the area starts at the area's corner, not before it.
TEST(WindowPlacement, CentringRoundsDownAndNeverStartsBeforeTheArea) {
  const std::vector<CentreCase> cases = {
      {{0, 0, 1920, 1040, 1.0}, {1200, 775}, {360, 132}},
      {{0, 0, 1280, 680, 1.25}, {1280, 680}, {0, 0}},
      {{0, 0, 1921, 1041, 1.0}, {1200, 776}, {360, 132}},
      {{100, 50, 1000, 600, 1.0}, {400, 300}, {400, 200}},
      {{100, 50, 1000, 600, 1.0}, {1400, 900}, {100, 50}},
      {{-1920, 0, 1920, 1080, 1.0}, {1200, 780}, {-1560, 150}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(main::centred_position(c.screen, c.outer), c.expected)
        << c.outer.width << "x" << c.outer.height << " in " << c.screen.width << "x"
        << c.screen.height;
  }
}

}  // namespace
