// Screens through QGuiApplication.
#pragma once

#include "platform/screens.h"

namespace kx90 {

// Answers the screens interface by asking Qt's current screens anew on each call.
class qtscreens : public screens {
 public:
  int count() const override;
  int usabletop() const override;
  screenrect usablearea(int x, int y) const override;
  bool canplace() const override;
};

}  // namespace kx90
