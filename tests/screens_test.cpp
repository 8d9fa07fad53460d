// Keeping a window on the usable area of a screen with the least move.
#include "platform/screens.h"

#include <gtest/gtest.h>

#include <vector>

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

// The preferences (351 x 472 with its frame) beside the main window and,
// while it shows, the setup window, on a laptop's usable area.
TEST(Screens, BesideAllCoversNoneWhereThereIsRoom) {
  const screenrect laptop{0, 24, 1366, 744};
  const screenrect prefs{0, 0, 351, 472};
  const screenrect kx90{0, 24, 740, 444};
  const screenrect mq90{0, 24, 780, 704};
  const screenrect setup{100, 100, 748, 397};
  struct row {
    const char* what;
    std::vector<screenrect> others;
    int left, top;
  };
  const row rows[] = {
      {"right of the main window", {kx90}, 740, 24},
      {"right of the wider model", {mq90}, 780, 24},
      {"right of the setup window too", {kx90, setup}, 848, 24},
      {"left where the right has no room", {{900, 24, 466, 500}}, 549, 24},
      {"kept on the area where neither side has room", {{300, 24, 900, 500}}, 1015, 24},
  };
  for (const auto& r : rows) {
    const screenrect placed = besideall(prefs, r.others, laptop);
    EXPECT_EQ(placed, (screenrect{r.left, r.top, 351, 472})) << r.what;
  }
  // Without an area to ask, beside the main window as ever.
  struct noarea : screens {
    int count() const override { return 1; }
    int usabletop() const override { return 0; }
  } s;
  EXPECT_EQ(besideall(prefs, {{3000, 50, 780, 704}}, s.usablearea(0, 0)).left, 3780);
}

TEST(Screens, ContentFitsTheAreaAndScrollsWhereItIsCut) {
  const int bar = 15;
  struct row {
    const char* what;
    screenrect area;
    fitted want;
  };
  // A 780 x 685 panel under a 25-pixel menu bar in a frame 2 wide and 30 tall.
  const row rows[] = {
      {"large screen: whole", {0, 0, 1920, 1178}, {780, 685, false}},
      {"exactly enough: whole", {0, 0, 782, 740}, {780, 685, false}},
      {"laptop: shorter, a bar beside", {0, 32, 1366, 736}, {795, 681, true}},
      {"narrow: a bar below", {0, 0, 700, 1000}, {698, 700, true}},
      {"small: both cut", {0, 0, 600, 400}, {598, 345, true}},
      {"nothing left", {0, 0, 1, 1}, {0, 0, true}},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(fitcontent(780, 685, 2, 55, bar, r.area), r.want) << r.what;
  }
}

}  // namespace
}  // namespace kx90
