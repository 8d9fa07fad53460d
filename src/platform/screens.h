// The seam to the desktop's screens: how many there are, where the usable
// area of the first begins (below a top bar), the usable area of the screen
// that shows a given point, and whether the program may place its windows.
#pragma once

#include <algorithm>
#include <vector>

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
  // False where the compositor alone places windows (Wayland): a window
  // then opens over the one it belongs to.
  virtual bool canplace() const { return true; }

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

inline bool overlaps(const screenrect& a, const screenrect& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
         b.top < a.top + a.height;
}

inline bool inside(const screenrect& window, const screenrect& area) {
  return window.left >= area.left && window.top >= area.top &&
         window.left + window.width <= area.left + area.width &&
         window.top + window.height <= area.top + area.height;
}

// Where a window opens beside others without covering any of them: right of
// them all, else left of them all, at the first one's top; where the area
// has room on neither side, as close to the right as keeps it on the area.
inline screenrect besideall(screenrect window, const std::vector<screenrect>& others,
                            const screenrect& area) {
  if (others.empty()) return keeponscreen(window, area);
  const auto clear = [&](const screenrect& w) {
    return std::none_of(others.begin(), others.end(),
                        [&](const screenrect& o) { return overlaps(w, o); });
  };
  int left = others.front().left;
  int right = left;
  for (const screenrect& o : others) {
    left = std::min(left, o.left);
    right = std::max(right, o.left + o.width);
  }
  const int top = others.front().top;
  for (const int at : {right, left - window.width}) {
    screenrect tried = keeponscreen({at, top, window.width, window.height}, area);
    if (tried.left == at && clear(tried)) return tried;
  }
  return keeponscreen({right, top, window.width, window.height}, area);
}

// The part of a window's content that is shown where the area is smaller
// than the window (frame: what the desktop's frame and the menu bar add).
// A side that is cut gets a scroll bar, which takes room from the other.
struct fitted {
  int width = 0;
  int height = 0;
  bool scrolls = false;
  bool operator==(const fitted&) const = default;
};

inline fitted fitcontent(int width, int height, int framewidth, int frameheight, int scrollbar,
                         const screenrect& area) {
  const int roomw = std::max(0, area.width - framewidth);
  const int roomh = std::max(0, area.height - frameheight);
  fitted f{std::min(width, roomw), std::min(height, roomh), false};
  const bool cutw = width > roomw;
  const bool cuth = height > roomh;
  if (!cutw && !cuth) return f;
  f.scrolls = true;
  if (cuth) f.width = std::min(width + scrollbar, roomw);
  if (cutw) f.height = std::min(height + scrollbar, roomh);
  return f;
}

}  // namespace kx90
