// The seam to the desktop's screens: how many there are and where the usable
// area of the first begins (below a top bar).
#pragma once

namespace kx90 {

class screens {
 public:
  virtual ~screens() = default;
  virtual int count() const = 0;
  virtual int usabletop() const = 0;
};

// A window top moved above the usable area of a single screen comes back
// down to it; with several screens any top is kept.
inline int usabletop(const screens& s, int top) {
  return s.count() == 1 && top < s.usabletop() ? s.usabletop() : top;
}

}  // namespace kx90
