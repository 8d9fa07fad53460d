// Windows of fixed geometry under a larger desktop font: how much they must
// grow so that no text is cut, and the growing itself. Where every text fits,
// the factor is 1 and the window keeps its pixels.
#pragma once

#include <QWidget>

namespace kx90 {

// 1, or the largest ratio of what a text of the window needs to the room
// its control gives it (width and height alike).
double fontgrowth(const QWidget& window);

// Multiplies the window's fixed size and the geometry of every control in it
// by factor; sizes in pixels given to a control's font grow with it.
void growwindow(QWidget& window, double factor);

}  // namespace kx90
