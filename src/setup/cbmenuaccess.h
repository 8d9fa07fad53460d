// The menu selector as a screen reader sees it: a list named by its title
// whose items are the choices, the current one selected, each picked by its
// action as a click on its cell picks it.
#pragma once

#include <QAccessibleWidget>

#include "widgets/accessparts.h"

namespace kx90 {

class cbmenu;

class cbmenuaccessible : public QAccessibleWidget {
 public:
  explicit cbmenuaccessible(cbmenu* menu);

  QString text(QAccessible::Text t) const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;

 private:
  cbmenu* menu() const;

  mutable accesschildren children_;
};

class cbchoiceaccessible : public accessitem, public QAccessibleActionInterface {
 public:
  cbchoiceaccessible(cbmenu* menu, int index);

  bool isValid() const override;
  QString text(QAccessible::Text t) const override;
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  cbmenu* menu() const;
};

// Tells a screen reader that the menu's selected choice moved from before to
// the current one; a choice that no longer exists is not told of.
void announcechoice(cbmenu& menu, int before);

}  // namespace kx90
