// Keeping a window on the usable area of a screen with the least move.
#include "platform/screens.h"

#include <gtest/gtest.h>

namespace kx90 {
namespace {

TEST(Screens, KeepOnScreenMovesTheLeastDistance) {
  const screenrect laptop{0, 24, 1366, 744};  // 1366 x 768 less a top bar
  struct row {
    screenrect window;
    int left, top;
  };
  const row rows[] = {
      {{780, 100, 351, 472}, 780, 100},    // fits: stays
      {{1100, 100, 351, 472}, 1015, 100},  // off the right edge
      {{780, 500, 351, 472}, 780, 296},    // off the bottom
      {{1300, 700, 351, 472}, 1015, 296},  // off both
      {{-50, 0, 351, 472}, 0, 24},         // off the left and above the bar
      {{100, 100, 1500, 900}, 0, 24},      // larger than the screen: its corner shows
  };
  for (const auto& r : rows) {
    const screenrect placed = keeponscreen(r.window, laptop);
    EXPECT_EQ(placed, (screenrect{r.left, r.top, r.window.width, r.window.height}))
        << r.window.left << "," << r.window.top;
  }
  // A second screen's area is its own: a window on it is kept there.
  EXPECT_EQ(keeponscreen({3000, 100, 351, 472}, {1920, 0, 1920, 1200}).left, 3000);
}

TEST(Screens, WithoutAnAreaToAskNothingMoves) {
  struct noarea : screens {
    int count() const override { return 1; }
    int usabletop() const override { return 0; }
  } s;
  const screenrect far{-5000, 90000, 351, 472};
  EXPECT_EQ(keeponscreen(far, s.usablearea(0, 0)), far);
}

}  // namespace
}  // namespace kx90
