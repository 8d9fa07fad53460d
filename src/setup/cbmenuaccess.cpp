// The menu selector's accessible interfaces.
#include "setup/cbmenuaccess.h"

#include <QAccessible>
#include <algorithm>

#include "platform/accessnotes.h"
#include "platform/eventguard.h"
#include "setup/cbmenu.h"
#include "text/readable.h"

namespace kx90 {

// The menu reads to a screen reader as a list, and the choice interfaces below are its items.
cbmenuaccessible::cbmenuaccessible(cbmenu* menu) : QAccessibleWidget(menu, QAccessible::List) {}

cbmenu* cbmenuaccessible::menu() const {
  return static_cast<cbmenu*>(widget());
}

QString cbmenuaccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Name) return QString::fromStdString(cleanline(menu()->caption));
  return QAccessibleWidget::text(t);
}

int cbmenuaccessible::childCount() const {
  // The count follows array1 as it stands now, so refilling the menu changes it at once.
  return static_cast<int>(menu()->array1.size());
}

QAccessibleInterface* cbmenuaccessible::child(int index) const {
  // children_ is given the index, the current count and a factory that builds a choice interface
  // for a position.
  return children_.at(index, childCount(),
                      [this](int i) { return new cbchoiceaccessible(menu(), i); });
}

int cbmenuaccessible::indexOfChild(const QAccessibleInterface* child) const {
  return children_.indexof(child);
}

bool cbchoiceaccessible::isValid() const {
  // A choice holds only a position, so it must be checked against the menu's current choices. For
  // example, index 4 after a refill to three choices is invalid.
  return menu() && index_ < static_cast<int>(menu()->array1.size());
}

cbchoiceaccessible::cbchoiceaccessible(cbmenu* menu, int index) : accessitem(menu, index) {}

cbmenu* cbchoiceaccessible::menu() const {
  return static_cast<cbmenu*>(owner_.data());
}

QString cbchoiceaccessible::text(QAccessible::Text t) const {
  if (t != QAccessible::Name || !isValid()) return {};
  // A backslash breaks a label onto two lines; read aloud it is a blank.
  std::string label = menu()->array1[static_cast<std::size_t>(index_)];
  std::replace(label.begin(), label.end(), '\\', ' ');
  return QString::fromStdString(cleanline(label));
}

QRect cbchoiceaccessible::rect() const {
  if (!isValid()) return {};
  // The grid is worked out from the menu on each call, so the rectangle follows any resize.
  const menulayout::menugrid grid = menu()->grid();
  const menulayout::cellorigin at = menulayout::originof(grid, index_);
  // The cell origin is local to the menu and is mapped to the screen. The size is one cell.
  return {menu()->mapToGlobal(QPoint(at.left, at.top)), QSize(grid.xw, grid.yh)};
}

QAccessible::State cbchoiceaccessible::state() const {
  QAccessible::State s;
  s.selectable = true;
  // A choice is selected when the menu's itemindex is its position.
  s.selected = isValid() && menu()->itemindex == index_;
  s.invisible = !menu() || !menu()->isVisible();
  return s;
}

void* cbchoiceaccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
  return nullptr;
}

// A click at the middle of the choice's cell, so that picking it this way
// runs the very handler the mouse runs.
void cbchoiceaccessible::doAction(const QString& name) {
  // Only the press action on a valid choice of an enabled menu does anything.
  if (name != pressAction() || !isValid() || !menu()->isEnabled()) return;
  const menulayout::menugrid grid = menu()->grid();
  const menulayout::cellorigin at = menulayout::originof(grid, index_);
  cbmenu* m = menu();
  // With a grid whose bar is 20 high and whose cell is 60 by 20, choice 0 has its origin at (6,
  // 26), so the click lands at (36, 36).
  eventguard([&] { m->Event_MouseDown(at.left + grid.xw / 2, at.top + grid.yh / 2); });
}

void announcechoice(cbmenu& menu, int before) {
  // Nothing is built or sent unless some client is listening.
  if (!accessiblelistening()) return;
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&menu);
  if (!list) return;
  QAccessible::State changed;
  changed.selected = true;
  // The break stops after the current choice, so when before equals it, only one event goes out.
  for (const int index : {before, static_cast<int>(menu.itemindex)}) {
    if (QAccessibleInterface* choice = list->child(index)) {
      QAccessibleStateChangeEvent event(choice, changed);
      tellaccessible(event);
    }
    if (index == menu.itemindex) break;
  }
}

}  // namespace kx90
