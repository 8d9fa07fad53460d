// Screens through QGuiApplication.
#include "platform/qtscreens.h"

#include <QGuiApplication>
#include <QScreen>

namespace kx90 {

int qtscreens::count() const {
  return static_cast<int>(QGuiApplication::screens().size());
}

int qtscreens::usabletop() const {
  const QScreen* first = QGuiApplication::primaryScreen();
  return first ? first->availableGeometry().top() : 0;
}

}  // namespace kx90
