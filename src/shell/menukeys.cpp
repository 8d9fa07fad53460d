// Access letters without a mark in the title, and windows that take the focus.
#include "shell/menukeys.h"

#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include "platform/eventguard.h"

namespace kx90 {

void accessletter(QMenuBar& bar, QMenu& menu, Qt::Key letter) {
  // Parented to the bar's window and limited to it, so the letter opens the menu only while that
  // window is active.
  auto* key = new QShortcut(QKeySequence(Qt::ALT | letter), bar.window());
  key->setContext(Qt::WindowShortcut);
  // Bar and menu are captured by reference; the bar is the connection's context, so the menu must
  // live at least as long as the bar.
  QObject::connect(key, &QShortcut::activated, &bar, guarded([&bar, &menu] {
                     bar.setActiveAction(menu.menuAction());
                     const QList<QAction*> items = menu.actions();
                     for (QAction* item : items) {
                       // The first item that is not a separator and is enabled and visible becomes
                       // active; with none, no item is active.
                       if (item->isSeparator() || !item->isEnabled() || !item->isVisible())
                         continue;
                       menu.setActiveAction(item);
                       break;
                     }
                   }));
}

void bringforward(QWidget& window) {
  // Shown first, because raising and activating apply to a visible window.
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace kx90
