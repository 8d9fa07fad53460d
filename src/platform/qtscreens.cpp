// Screens through QGuiApplication.
#include "platform/qtscreens.h"

#include <QGuiApplication>
#include <QScreen>

namespace kx90 {

int qtscreens::count() const {
  return static_cast<int>(QGuiApplication::screens().size());
}

// The top of the primary screen's area left free by panels; 0 when there is no screen.
int qtscreens::usabletop() const {
  const QScreen* first = QGuiApplication::primaryScreen();
  return first ? first->availableGeometry().top() : 0;
}

screenrect qtscreens::usablearea(int x, int y) const {
  const QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
  // A point on no screen falls back to the primary screen. With no screen at all, a default
  // screenrect comes back.
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  const QRect a = screen->availableGeometry();
  return {a.x(), a.y(), a.width(), a.height()};
}

// Wayland leaves the place of every window to the compositor.
bool qtscreens::canplace() const {
  return !QGuiApplication::platformName().startsWith("wayland");
}

}  // namespace kx90
