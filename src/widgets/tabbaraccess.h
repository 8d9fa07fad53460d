// A tab bar as a screen reader sees it: a page tab list whose tabs are named
// by their text, the current one selected, and focused only while the bar
// has the focus. The bar itself then leaves the focused state to that tab, so
// that one object is focused at a time.
#pragma once

#include <QAccessibleWidget>
#include <QPointer>
#include <vector>

class QTabBar;

namespace kx90 {

class tabbaraccessible : public QAccessibleWidget {
 public:
  explicit tabbaraccessible(QTabBar* bar);
  ~tabbaraccessible() override;

  QAccessible::State state() const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;

 private:
  QTabBar* bar() const;

  mutable std::vector<QAccessible::Id> children_;
};

class tabaccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  tabaccessible(QTabBar* bar, int index) : bar_(bar), index_(index) {}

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
  QAccessible::Role role() const override { return QAccessible::PageTab; }
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<QTabBar> bar_;
  int index_;
};

}  // namespace kx90
