// The tab bar's accessible interfaces.
#include "widgets/tabbaraccess.h"

#include <QAccessible>
#include <QTabBar>
#include <QWidget>

#include "platform/eventguard.h"

namespace kx90 {
namespace {

// A tab's text without its access-key marks; a doubled mark is a plain one.
QString withoutmarks(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

}  // namespace

tabbaraccessible::tabbaraccessible(QTabBar* bar)
    : QAccessibleWidget(bar, QAccessible::PageTabList) {}

tabbaraccessible::~tabbaraccessible() {
  for (const QAccessible::Id id : children_) QAccessible::deleteAccessibleInterface(id);
}

QTabBar* tabbaraccessible::bar() const {
  return static_cast<QTabBar*>(widget());
}

QAccessible::State tabbaraccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  if (bar()->currentIndex() >= 0) s.focused = false;  // the current tab holds it
  return s;
}

int tabbaraccessible::childCount() const {
  return bar()->count();
}

QAccessibleInterface* tabbaraccessible::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  while (static_cast<int>(children_.size()) <= index) {
    auto* tab = new tabaccessible(bar(), static_cast<int>(children_.size()));
    children_.push_back(QAccessible::registerAccessibleInterface(tab));
  }
  return QAccessible::accessibleInterface(children_[index]);
}

int tabbaraccessible::indexOfChild(const QAccessibleInterface* child) const {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (QAccessible::accessibleInterface(children_[i]) == child) return static_cast<int>(i);
  }
  return -1;
}

bool tabaccessible::isValid() const {
  return bar_ && index_ < bar_->count();
}

QWindow* tabaccessible::window() const {
  return bar_ ? bar_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* tabaccessible::parent() const {
  return bar_ ? QAccessible::queryAccessibleInterface(bar_) : nullptr;
}

QString tabaccessible::text(QAccessible::Text t) const {
  if (!isValid()) return {};
  if (t == QAccessible::Name) {
    const QString own = bar_->accessibleTabName(index_);
    return own.isEmpty() ? withoutmarks(bar_->tabText(index_)) : own;
  }
  if (t == QAccessible::Description) return bar_->tabToolTip(index_);
  return {};
}

QRect tabaccessible::rect() const {
  if (!isValid()) return {};
  const QRect area = bar_->tabRect(index_);
  return {bar_->mapToGlobal(area.topLeft()), area.size()};
}

QAccessible::State tabaccessible::state() const {
  QAccessible::State s;
  if (!isValid()) {
    s.invalid = true;
    return s;
  }
  const bool current = bar_->currentIndex() == index_;
  s.selectable = true;
  s.selected = current;
  s.focusable = bar_->focusPolicy() != Qt::NoFocus;
  s.focused = current && bar_->hasFocus();
  s.disabled = !bar_->isTabEnabled(index_);
  s.invisible = !bar_->isVisible() || !bar_->isTabVisible(index_);
  return s;
}

void* tabaccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
  return nullptr;
}

void tabaccessible::doAction(const QString& name) {
  if (name != pressAction() || !isValid() || !bar_->isTabEnabled(index_)) return;
  QTabBar* b = bar_;
  const int index = index_;
  eventguard([b, index] { b->setCurrentIndex(index); });
}

}  // namespace kx90
