// The message boxes on screen, for tests of what the user is shown.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <vector>

namespace kx90::testing {

inline std::vector<QMessageBox*> shownboxes() {
  std::vector<QMessageBox*> shown;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (box && box->isVisible()) shown.push_back(box);
  }
  return shown;
}

}  // namespace kx90::testing
