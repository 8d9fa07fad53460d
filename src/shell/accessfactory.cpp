// Which of the program's objects gets which accessible interface.
#include "shell/accessfactory.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTabBar>

#include "panel/main.h"
#include "panel/panelaccess.h"
#include "prefs/prefw.h"
#include "setup/cbmenu.h"
#include "setup/cbmenuaccess.h"
#include "setup/configw.h"
#include "shell/statusline.h"
#include "traffic/q9view.h"
#include "widgets/cbkey.h"
#include "widgets/cbkeyaccess.h"
#include "widgets/tabbaraccess.h"

namespace kx90 {
namespace {

// A scroll area's plain viewport passes its focus on to the area, and the
// toolkit then reports both as focused; the area alone holds it.
class viewportaccessible : public QAccessibleWidget {
 public:
  // The viewport's own interface, which reports focus only while it is itself the focus widget.
  explicit viewportaccessible(QWidget* viewport) : QAccessibleWidget(viewport) {}
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // When the viewport hands its focus to the scroll area, the area is the focus widget, so this
    // stays false and only the area reads as focused.
    s.focused = QApplication::focusWidget() == widget();
    return s;
  }
};

// True only when the parent is a scroll area whose viewport is this widget and the widget's exact
// class is QWidget; a subclass set as a viewport has a different meta-object and is left to the
// toolkit.
bool isplainviewport(const QWidget& w) {
  const auto* area = qobject_cast<const QAbstractScrollArea*>(w.parentWidget());
  return area && area->viewport() == &w && w.metaObject() == &QWidget::staticMetaObject;
}

// The requested class name is ignored; each object is matched by its type, in order, and null is
// returned for anything unmatched so the toolkit's own interfaces apply.
QAccessibleInterface* factory(const QString&, QObject* object) {
  if (auto* key = qobject_cast<cbkey*>(object)) {
    // The setup window's caption keys choose its page; elsewhere a key toggles.
    return new cbkeyaccessible(key, dynamic_cast<Configw*>(key->window()) != nullptr);
  }
  if (auto* menu = qobject_cast<cbmenu*>(object)) return new cbmenuaccessible(menu);
  if (auto* bar = qobject_cast<QTabBar*>(object)) return new tabbaraccessible(bar);
  // Asked before the plain widget tests, so any object the panel claims never reaches the window
  // checks below.
  if (QAccessibleInterface* panel = panelaccessiblefor(object)) return panel;
  auto* w = qobject_cast<QWidget*>(object);
  if (!w) return nullptr;
  if (dynamic_cast<statusline*>(w)) return new statuslineaccessible(w);
  if (dynamic_cast<main*>(w)) return new mainwindowaccessible(w);
  if (dynamic_cast<prefw*>(w)) return new QAccessibleWidget(w, QAccessible::Dialog);
  if (dynamic_cast<q9view*>(w)) return new QAccessibleWidget(w, QAccessible::Window);
  if (isplainviewport(*w)) return new viewportaccessible(w);
  return nullptr;
}

}  // namespace

QString statuslineaccessible::text(QAccessible::Text t) const {
  // Only the accessible name comes from the status line's text; every other text kind is the
  // widget's default.
  if (t == QAccessible::Name) return static_cast<const statusline*>(widget())->text();
  return QAccessibleWidget::text(t);
}

QAccessibleInterface* statuslineaccessible::parent() const {
  // Reports the window as its parent rather than the menu bar it sits in, to match the window
  // listing it as a child.
  return QAccessible::queryAccessibleInterface(widget()->window());
}

QWidget* mainwindowaccessible::status() const {
  auto* window = static_cast<QMainWindow*>(widget());
  QWidget* corner = window->menuBar()->cornerWidget(Qt::TopRightCorner);
  // A corner widget that is not a status line, or no corner widget at all, gives null, and the
  // window then adds no extra child.
  return dynamic_cast<statusline*>(corner) ? corner : nullptr;
}

int mainwindowaccessible::childCount() const {
  // The status line is appended after the widget's own children: with three own children it is
  // index 3 and the count is 4.
  return QAccessibleWidget::childCount() + (status() ? 1 : 0);
}

QAccessibleInterface* mainwindowaccessible::child(int index) const {
  const int own = QAccessibleWidget::childCount();
  if (index == own && status()) return QAccessible::queryAccessibleInterface(status());
  return QAccessibleWidget::child(index);
}

int mainwindowaccessible::indexOfChild(const QAccessibleInterface* child) const {
  // Gives the status line the index that child() uses for it, one past the widget's own children.
  if (child && child->object() == status() && status()) return QAccessibleWidget::childCount();
  return QAccessibleWidget::indexOfChild(child);
}

void installaccessibles() {
  // A function-local static is initialized once, so the factory is installed only on the first
  // call.
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  (void)installed;
}

}  // namespace kx90
