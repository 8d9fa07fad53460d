// The caption key's accessible interface.
#include "widgets/cbkeyaccess.h"

#include <QAccessible>

#include "platform/accessnotes.h"
#include "platform/eventguard.h"
#include "widgets/cbkey.h"

namespace kx90 {

// The tab flag sets the role: PageTab for a key in a group of categories, Button otherwise. The
// same flag later picks which state flags and which action the key reports.
cbkeyaccessible::cbkeyaccessible(cbkey* key, bool tab)
    : QAccessibleWidget(key, tab ? QAccessible::PageTab : QAccessible::Button), tab_(tab) {}

cbkey* cbkeyaccessible::key() const {
  return static_cast<cbkey*>(widget());
}

QString cbkeyaccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Name) {
    const QString own = widget()->accessibleName();
    // A name set on the widget wins. Otherwise the caption is used, so a key with neither reports
    // an empty name.
    return own.isEmpty() ? QString::fromStdString(key()->caption) : own;
  }
  return QAccessibleWidget::text(t);
}

QAccessible::State cbkeyaccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  // Lit is reported as selected for a tab and as checked for a toggle, matching the roles given in
  // the constructor.
  if (tab_) {
    s.selectable = true;
    s.selected = key()->lit;
  } else {
    s.checkable = true;
    s.checked = key()->lit;
  }
  return s;
}

QStringList cbkeyaccessible::actionNames() const {
  return {tab_ ? pressAction() : toggleAction()};
}

// The same handler a click runs; the bridge that calls this is the toolkit's
// own code, so nothing thrown may leave here.
void cbkeyaccessible::doAction(const QString& name) {
  // Only the single advertised action runs, and only while the key is enabled.
  if (name != actionNames().first() || !widget()->isEnabled()) return;
  cbkey* k = key();
  eventguard([k] { k->Event_MouseDown(k->width() / 2, k->height() / 2); });
}

void announcelit(cbkey& key) {
  if (!accessiblelistening()) return;
  const QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&key);
  // A tab announces a change of selection. Anything else, including a key with no interface, falls
  // through to a state change that marks only checked as changed.
  if (iface && iface->role() == QAccessible::PageTab) {
    QAccessibleEvent event(&key, QAccessible::Selection);
    tellaccessible(event);
    return;
  }
  QAccessible::State changed;
  changed.checked = true;
  QAccessibleStateChangeEvent event(&key, changed);
  tellaccessible(event);
}

}  // namespace kx90
