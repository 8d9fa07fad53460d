// Rows of keys and the steps between them.
#include "panel/keyorder.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace kx90::keyorder {

namespace {

// Twice the middle, so that no halves are lost.
int middle2(const controlset::box& b) {
  // Twice the middle, in whole numbers: a box at left 10, width 5 gives 25, its middle of 12.5
  // doubled.
  return 2 * b.left + b.width;
}

}  // namespace

std::vector<std::vector<int>> rows(const std::vector<controlset::box>& places) {
  std::vector<int> bytop(places.size());
  std::iota(bytop.begin(), bytop.end(), 0);
  // Indices ordered by top, then by left, so each row's first key is its highest one.
  std::stable_sort(bytop.begin(), bytop.end(), [&](int a, int b) {
    return places[a].top != places[b].top ? places[a].top < places[b].top
                                          : places[a].left < places[b].left;
  });
  std::vector<std::vector<int>> result;
  int rowtop = 0;
  int rowreach = 0;
  for (int i : bytop) {
    const controlset::box& b = places[i];
    if (result.empty() || b.top >= rowtop + rowreach) {
      result.emplace_back();
      rowtop = b.top;
      // A row reaches half its first key's height, rounded up and at least 1: for a key at top
      // 100, height 40, a key at top 119 joins the row and one at 120 starts a new row.
      rowreach = std::max(1, (b.height + 1) / 2);
    }
    result.back().push_back(i);
  }
  // Keys joined in top order, and a lower key can lie further left, so each row is sorted across
  // again.
  for (auto& row : result) {
    std::stable_sort(row.begin(), row.end(),
                     [&](int a, int b) { return places[a].left < places[b].left; });
  }
  return result;
}

std::vector<int> sequence(const std::vector<std::vector<int>>& keyrows) {
  std::vector<int> all;
  for (const auto& row : keyrows) all.insert(all.end(), row.begin(), row.end());
  return all;
}

std::optional<int> next(const std::vector<controlset::box>& places,
                        const std::vector<std::vector<int>>& keyrows, int from, step way) {
  if (way == step::back || way == step::forward) {
    const std::vector<int> all = sequence(keyrows);
    const auto at = std::find(all.begin(), all.end(), from);
    if (at == all.end()) return std::nullopt;
    if (way == step::back) return at == all.begin() ? std::nullopt : std::optional(*(at - 1));
    return at + 1 == all.end() ? std::nullopt : std::optional(*(at + 1));
  }
  const auto row = std::find_if(keyrows.begin(), keyrows.end(), [from](const auto& r) {
    return std::find(r.begin(), r.end(), from) != r.end();
  });
  if (row == keyrows.end()) return std::nullopt;
  // Up from the first row or down from the last gives nothing.
  if (way == step::up ? row == keyrows.begin() : row + 1 == keyrows.end()) return std::nullopt;
  const std::vector<int>& target = way == step::up ? *(row - 1) : *(row + 1);
  const int mid = middle2(places.at(from));
  // On a tie min_element keeps the first, so the leftmost of two equally near keys wins.
  return *std::min_element(target.begin(), target.end(), [&](int a, int b) {
    return std::abs(middle2(places.at(a)) - mid) < std::abs(middle2(places.at(b)) - mid);
  });
}

}  // namespace kx90::keyorder
