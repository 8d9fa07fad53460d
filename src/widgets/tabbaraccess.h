// A tab bar as a screen reader sees it: a page tab list whose tabs are named
// by their text, the current one selected, and focused only while the bar
// has the focus. The bar itself then leaves the focused state to that tab, so
// that one object is focused at a time.
#pragma once

#include <QAccessibleWidget>

#include "widgets/accessparts.h"

class QTabBar;

namespace kx90 {

class tabbaraccessible : public QAccessibleWidget {
 public:
  explicit tabbaraccessible(QTabBar* bar);

  QAccessible::State state() const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;

 private:
  QTabBar* bar() const;

  mutable accesschildren children_;
};

class tabaccessible : public accessitem, public QAccessibleActionInterface {
 public:
  tabaccessible(QTabBar* bar, int index);

  bool isValid() const override;
  QString text(QAccessible::Text t) const override;
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::PageTab; }
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QTabBar* bar() const;
};

}  // namespace kx90
