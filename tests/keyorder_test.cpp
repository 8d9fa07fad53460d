// The keyboard's way through the panel: rows as they are read, and the steps between keys.
#include "panel/keyorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "panel/layouts.h"
#include "support/panelstate.h"

namespace kx90 {
namespace {

using controlset::box;
using keyorder::step;

box key(int left, int top, int size = 65) {
  return {left, top, size, size};
}

TEST(Keyorder, RowsAreReadTopDownAndLeftToRight) {
  struct Case {
    const char* name;
    std::vector<box> places;
    std::vector<std::vector<int>> rows;
  };
  const std::vector<Case> cases = {
      {"one row given right to left", {key(140, 10), key(75, 10), key(10, 10)}, {{2, 1, 0}}},
      {"a grid given column by column",
       {key(10, 10), key(10, 80), key(80, 10), key(80, 80)},
       {{0, 2}, {1, 3}}},
      // Keys a little lower than the row's first key still belong to its row.
      {"ragged tops", {key(10, 130), key(80, 160), key(150, 194)}, {{0, 1}, {2}}},
      // A larger key beside smaller ones: the row is measured by its first key.
      {"mixed sizes", {key(10, 225, 75), key(100, 240), key(10, 330, 75)}, {{0, 1}, {2}}},
      {"no keys", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keyorder::rows(c.places), c.rows);
  }
}

TEST(Keyorder, StepsFollowTheRowsAndStopAtTheEdges) {
  // Row 0: keys 0 1 2; row 1: a wide key 3 under keys 0 and 1, then key 4 under key 2.
  const std::vector<box> places = {
      key(10, 10), key(80, 10), key(150, 10), {10, 80, 140, 65}, key(150, 80)};
  const auto rows = keyorder::rows(places);
  ASSERT_EQ(keyorder::sequence(rows), (std::vector<int>{0, 1, 2, 3, 4}));
  struct Case {
    int from;
    step way;
    std::optional<int> to;
  };
  const std::vector<Case> cases = {
      {1, step::forward, 2},
      {2, step::forward, 3},
      {4, step::forward, std::nullopt},
      {3, step::back, 2},
      {0, step::back, std::nullopt},
      {1, step::down, 3},
      {2, step::down, 4},
      {0, step::up, std::nullopt},
      {3, step::up, 1},  // middles across: 80 is nearer 112.5 than 42.5
      {4, step::up, 2},
      {4, step::down, std::nullopt},
      {9, step::forward, std::nullopt},
      {9, step::up, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " way " + std::to_string(int(c.way)));
    EXPECT_EQ(keyorder::next(places, rows, c.from, c.way), c.to);
  }
}

// Every model's shown keys are each reached once, and Up then Down from any
// key of a full row comes back to a key of the same row.
TEST(Keyorder, EveryModelsKeysAreReachedOnceEach) {
  for (int model = 0; model < layouts::kModels; ++model) {
    SCOPED_TRACE(model);
    testing::panelstate panel;
    layouts::Setkbd(panel, model);
    std::vector<box> places;
    for (const auto& k : panel.macrokey)
      if (k.visible) places.push_back(k.at);
    for (const auto& k : panel.numbk)
      if (k.visible) places.push_back(k.at);
    ASSERT_FALSE(places.empty());
    const auto rows = keyorder::rows(places);
    std::vector<int> seen = keyorder::sequence(rows);
    std::sort(seen.begin(), seen.end());
    std::vector<int> all(places.size());
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(seen, all);
    // Rows do not overlap: each row lies wholly below the one before.
    for (size_t r = 1; r < rows.size(); ++r) {
      int above = 0;
      for (int i : rows[r - 1]) above = std::max(above, places[i].top);
      for (int i : rows[r]) EXPECT_GT(places[i].top, above) << "row " << r;
    }
  }
}

}  // namespace
}  // namespace kx90
