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
    // An ampersand that has a character after it is dropped and that character is kept: "&Save"
    // gives "Save" and "&&" gives "&". A lone ampersand at the end stays.
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

}  // namespace

tabbaraccessible::tabbaraccessible(QTabBar* bar)
    : QAccessibleWidget(bar, QAccessible::PageTabList) {}

QTabBar* tabbaraccessible::bar() const {
  return static_cast<QTabBar*>(widget());
}

QAccessible::State tabbaraccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  // While some tab is current, the bar reports no focus of its own, so only that tab child reports
  // it (see the tab's state).
  if (bar()->currentIndex() >= 0) s.focused = false;  // the current tab holds it
  return s;
}

int tabbaraccessible::childCount() const {
  return bar()->count();
}

QAccessibleInterface* tabbaraccessible::child(int index) const {
  // The lambda builds the interface for tab i. children_ is given the bar's current tab count
  // along with it.
  return children_.at(index, childCount(), [this](int i) { return new tabaccessible(bar(), i); });
}

int tabbaraccessible::indexOfChild(const QAccessibleInterface* child) const {
  return children_.indexof(child);
}

bool tabaccessible::isValid() const {
  // A tab's interface can outlive its tab. Every query checks that the bar still exists and that
  // the index is still below the tab count after tabs were removed.
  return bar() && index_ < bar()->count();
}

tabaccessible::tabaccessible(QTabBar* bar, int index) : accessitem(bar, index) {}

QTabBar* tabaccessible::bar() const {
  return static_cast<QTabBar*>(owner_.data());
}

QString tabaccessible::text(QAccessible::Text t) const {
  if (!isValid()) return {};
  if (t == QAccessible::Name) {
    const QString own = bar()->accessibleTabName(index_);
    return own.isEmpty() ? withoutmarks(bar()->tabText(index_)) : own;
  }
  if (t == QAccessible::Description) return bar()->tabToolTip(index_);
  return {};
}

QRect tabaccessible::rect() const {
  if (!isValid()) return {};
  const QRect area = bar()->tabRect(index_);
  // tabRect is in the bar's coordinates; only the top-left corner is moved to screen coordinates,
  // and the size stays the same.
  return {bar()->mapToGlobal(area.topLeft()), area.size()};
}

QAccessible::State tabaccessible::state() const {
  QAccessible::State s;
  if (!isValid()) {
    // An invalid tab reports the invalid flag and nothing else.
    s.invalid = true;
    return s;
  }
  const bool current = bar()->currentIndex() == index_;
  s.selectable = true;
  s.selected = current;
  s.focusable = bar()->focusPolicy() != Qt::NoFocus;
  s.focused = current && bar()->hasFocus();
  s.disabled = !bar()->isTabEnabled(index_);
  // A tab counts as invisible when either the whole bar or that one tab is hidden.
  s.invisible = !bar()->isVisible() || !bar()->isTabVisible(index_);
  return s;
}

void* tabaccessible::interface_cast(QAccessible::InterfaceType type) {
  // Only the action interface is offered; any other type gives nullptr.
  if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
  return nullptr;
}

void tabaccessible::doAction(const QString& name) {
  if (name != pressAction() || !isValid() || !bar()->isTabEnabled(index_)) return;
  QTabBar* b = bar();
  // The bar and index are copied, so the guarded call does not go through this interface.
  // setCurrentIndex runs the bar's change handlers inside the guard.
  const int index = index_;
  eventguard([b, index] { b->setCurrentIndex(index); });
}

}  // namespace kx90
