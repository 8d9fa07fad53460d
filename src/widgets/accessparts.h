// What the program's accessible interfaces share: the interfaces a widget
// makes for the items it draws itself (a menu's choices, a tab bar's tabs,
// the display's lines), and those items' side that is the same for all.
#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace kx90 {

// The items' interfaces, made when first asked for and kept, so that a
// screen reader meets the same object each time; they go with their owner.
class accesschildren {
 public:
  accesschildren() = default;
  accesschildren(const accesschildren&) = delete;
  accesschildren& operator=(const accesschildren&) = delete;
  ~accesschildren() {
    for (const QAccessible::Id id : ids_) QAccessible::deleteAccessibleInterface(id);
  }

  // The index'th of count items, made by make(i) where not made yet; none
  // outside the count.
  template <class Make>
  QAccessibleInterface* at(int index, int count, Make make) {
    if (index < 0 || index >= count) return nullptr;
    while (static_cast<int>(ids_.size()) <= index) {
      ids_.push_back(QAccessible::registerAccessibleInterface(make(static_cast<int>(ids_.size()))));
    }
    return QAccessible::accessibleInterface(ids_[index]);
  }

  int indexof(const QAccessibleInterface* child) const {
    for (std::size_t i = 0; i < ids_.size(); ++i) {
      if (QAccessible::accessibleInterface(ids_[i]) == child) return static_cast<int>(i);
    }
    return -1;
  }

 private:
  std::vector<QAccessible::Id> ids_;
};

// An item its owner draws: no object and no children of its own, its
// window and parent those of the owner, its text not to be set.
class accessitem : public QAccessibleInterface {
 public:
  accessitem(QWidget* owner, int index) : owner_(owner), index_(index) {}

  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return owner_ ? owner_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return owner_ ? QAccessible::queryAccessibleInterface(owner_) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString&) override {}

 protected:
  QPointer<QWidget> owner_;
  int index_;
};

}  // namespace kx90
