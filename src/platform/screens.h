// The seam to the desktop's screens: how many there are, where the usable
// area of the first begins (below a top bar), and the usable area of the
// screen that shows a given point.
#pragma once

#include <algorithm>

namespace kx90 {

struct screenrect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const screenrect&) const = default;
};

class screens {
 public:
  virtual ~screens() = default;
  virtual int count() const = 0;
  virtual int usabletop() const = 0;
  // The screen that holds the point, or else the first screen. Without one
  // to ask, no bound: nothing is moved.
  virtual screenrect usablearea(int, int) const { return {kFar, kFar, -2 * kFar, -2 * kFar}; }

 private:
  static constexpr int kFar = -(1 << 28);
};

// A window top moved above the usable area of a single screen comes back
// down to it; with several screens any top is kept.
inline int usabletop(const screens& s, int top) {
  return s.count() == 1 && top < s.usabletop() ? s.usabletop() : top;
}

// Moves a window the least distance that puts it inside the area; a window
// larger than the area keeps its top-left corner (title and close box) inside.
inline screenrect keeponscreen(screenrect window, const screenrect& area) {
  auto fit = [](int at, int size, int from, int room) {
    return std::max(from, std::min(at, from + room - size));
  };
  window.left = fit(window.left, window.width, area.left, area.width);
  window.top = fit(window.top, window.height, area.top, area.height);
  return window;
}

}  // namespace kx90
