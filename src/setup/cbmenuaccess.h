// The menu selector as a screen reader sees it: a list named by its title
// whose items are the choices, the current one selected, each picked by its
// action as a click on its cell picks it.
#pragma once

#include <QAccessibleWidget>
#include <QPointer>
#include <vector>

namespace kx90 {

class cbmenu;

class cbmenuaccessible : public QAccessibleWidget {
 public:
  explicit cbmenuaccessible(cbmenu* menu);
  ~cbmenuaccessible() override;

  QString text(QAccessible::Text t) const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;

 private:
  cbmenu* menu() const;

  mutable std::vector<QAccessible::Id> children_;
};

class cbchoiceaccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  cbchoiceaccessible(cbmenu* menu, int index) : menu_(menu), index_(index) {}

  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<cbmenu> menu_;
  int index_;
};

// Tells a screen reader that the menu's selected choice moved from before to
// the current one; a choice that no longer exists is not told of.
void announcechoice(cbmenu& menu, int before);

}  // namespace kx90
