// The menu selector's accessible interfaces.
#include "setup/cbmenuaccess.h"

#include <QAccessible>
#include <algorithm>

#include "platform/accessnotes.h"
#include "platform/eventguard.h"
#include "setup/cbmenu.h"
#include "text/readable.h"

namespace kx90 {

cbmenuaccessible::cbmenuaccessible(cbmenu* menu) : QAccessibleWidget(menu, QAccessible::List) {}

cbmenuaccessible::~cbmenuaccessible() {
  for (const QAccessible::Id id : children_) QAccessible::deleteAccessibleInterface(id);
}

cbmenu* cbmenuaccessible::menu() const {
  return static_cast<cbmenu*>(widget());
}

QString cbmenuaccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Name) return QString::fromStdString(cleanline(menu()->caption));
  return QAccessibleWidget::text(t);
}

int cbmenuaccessible::childCount() const {
  return static_cast<int>(menu()->array1.size());
}

QAccessibleInterface* cbmenuaccessible::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  while (static_cast<int>(children_.size()) <= index) {
    auto* choice = new cbchoiceaccessible(menu(), static_cast<int>(children_.size()));
    children_.push_back(QAccessible::registerAccessibleInterface(choice));
  }
  return QAccessible::accessibleInterface(children_[index]);
}

int cbmenuaccessible::indexOfChild(const QAccessibleInterface* child) const {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (QAccessible::accessibleInterface(children_[i]) == child) return static_cast<int>(i);
  }
  return -1;
}

bool cbchoiceaccessible::isValid() const {
  return menu_ && index_ < static_cast<int>(menu_->array1.size());
}

QWindow* cbchoiceaccessible::window() const {
  return menu_ ? menu_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* cbchoiceaccessible::parent() const {
  return menu_ ? QAccessible::queryAccessibleInterface(menu_) : nullptr;
}

QString cbchoiceaccessible::text(QAccessible::Text t) const {
  if (t != QAccessible::Name || !isValid()) return {};
  // A backslash breaks a label onto two lines; read aloud it is a blank.
  std::string label = menu_->array1[static_cast<std::size_t>(index_)];
  std::replace(label.begin(), label.end(), '\\', ' ');
  return QString::fromStdString(cleanline(label));
}

QRect cbchoiceaccessible::rect() const {
  if (!isValid()) return {};
  const menulayout::menugrid grid = menu_->grid();
  const menulayout::cellorigin at = menulayout::originof(grid, index_);
  return {menu_->mapToGlobal(QPoint(at.left, at.top)), QSize(grid.xw, grid.yh)};
}

QAccessible::State cbchoiceaccessible::state() const {
  QAccessible::State s;
  s.selectable = true;
  s.selected = isValid() && menu_->itemindex == index_;
  s.invisible = !menu_ || !menu_->isVisible();
  return s;
}

void* cbchoiceaccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
  return nullptr;
}

// A click at the middle of the choice's cell, so that picking it this way
// runs the very handler the mouse runs.
void cbchoiceaccessible::doAction(const QString& name) {
  if (name != pressAction() || !isValid() || !menu_->isEnabled()) return;
  const menulayout::menugrid grid = menu_->grid();
  const menulayout::cellorigin at = menulayout::originof(grid, index_);
  cbmenu* m = menu_;
  eventguard([&] { m->Event_MouseDown(at.left + grid.xw / 2, at.top + grid.yh / 2); });
}

void announcechoice(cbmenu& menu, int before) {
  if (!accessiblelistening()) return;
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&menu);
  if (!list) return;
  QAccessible::State changed;
  changed.selected = true;
  for (const int index : {before, static_cast<int>(menu.itemindex)}) {
    if (QAccessibleInterface* choice = list->child(index)) {
      QAccessibleStateChangeEvent event(choice, changed);
      tellaccessible(event);
    }
    if (index == menu.itemindex) break;
  }
}

}  // namespace kx90
