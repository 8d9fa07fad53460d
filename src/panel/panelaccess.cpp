// The panel's accessible interfaces and the events that keep a screen reader
// abreast of the LEDs and the display.
#include "panel/panelaccess.h"

#include <QAccessible>
#include <QLabel>
#include <QTimer>
#include <algorithm>

#include "panel/controlset.h"
#include "panel/macrok.h"
#include "panel/main.h"
#include "platform/accessnotes.h"
#include "platform/eventguard.h"

namespace kx90 {
namespace {

const main* panelof(const QWidget* w) {
  return w ? dynamic_cast<const main*>(w->window()) : nullptr;
}

bool iscell(const main& m, const QWidget* w) {
  for (int c = 0; c < controlset::kCells; ++c) {
    if (m.Line1(c) == w) return true;
  }
  return false;
}

// The jog wheel is only drawn; it is named so that it is not a blank in the tree.
class jogaccessible : public QAccessibleWidget {
 public:
  explicit jogaccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Graphic) {}
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? QStringLiteral("Jog wheel") : QAccessibleWidget::text(t);
  }
};

}  // namespace

// --- the keys

macrokaccessible::macrokaccessible(macrok* key) : QAccessibleWidget(key, QAccessible::Button) {}

macrok* macrokaccessible::key() const {
  return static_cast<macrok*>(widget());
}

QString macrokaccessible::text(QAccessible::Text t) const {
  const macrok& k = *key();
  if (t == QAccessible::Name) {
    const std::string name = cleanline(k.caption);
    return QString::fromStdString(name.empty() ? std::to_string(k.Index) : name);
  }
  if (t == QAccessible::Description) {
    return k.fled ? QString::fromStdString(ledword(k.lit)) : QString();
  }
  return QAccessibleWidget::text(t);
}

QAccessible::State macrokaccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  if (key()->fled) {
    s.checkable = true;
    s.checked = key()->lit;
  }
  return s;
}

QString macrokaccessible::editmacroAction() {
  return QStringLiteral("Edit macro");
}

QStringList macrokaccessible::actionNames() const {
  if (key()->fmacro) return {pressAction(), editmacroAction()};
  return {pressAction()};
}

QStringList macrokaccessible::keyBindingsForAction(const QString& name) const {
  if (name == editmacroAction() && key()->fmacro) return {QStringLiteral("Shift+F10")};
  return {};
}

// Press and release as one click of the mouse: the same frames in the same
// order, and no release where a click sends none. The editor is a modal
// window: it opens once the screen reader's call has returned, as a right
// click opens it, rather than holding that call for as long as it is open.
void macrokaccessible::doAction(const QString& name) {
  if (!actionNames().contains(name) || !widget()->isVisible() || !widget()->isEnabled()) return;
  macrok* k = key();
  if (name == editmacroAction()) {
    QTimer::singleShot(0, k, [k] { eventguard([k] { k->contextual(); }); });
    return;
  }
  eventguard([k] {
    if (k->Event_MouseDown(false)) k->Event_MouseUp();
  });
}

void announcelit(macrok& key) {
  if (!accessiblelistening()) return;
  QAccessible::State changed;
  changed.checked = true;
  QAccessibleStateChangeEvent state(&key, changed);
  tellaccessible(state);
  QAccessibleEvent description(&key, QAccessible::DescriptionChanged);
  tellaccessible(description);
}

// --- the panel

std::vector<QWidget*> panelaccessible::children() const {
  std::vector<QWidget*> out;
  const main* m = panelof(widget());
  for (QObject* o : widget()->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && !w->isWindow() && !(m && iscell(*m, w))) out.push_back(w);
  }
  return out;
}

int panelaccessible::childCount() const {
  return static_cast<int>(children().size());
}

QAccessibleInterface* panelaccessible::child(int index) const {
  const std::vector<QWidget*> all = children();
  if (index < 0 || index >= static_cast<int>(all.size())) return nullptr;
  return QAccessible::queryAccessibleInterface(all[index]);
}

int panelaccessible::indexOfChild(const QAccessibleInterface* child) const {
  if (!child) return -1;
  const std::vector<QWidget*> all = children();
  const auto at = std::find(all.begin(), all.end(), child->object());
  return at == all.end() ? -1 : static_cast<int>(at - all.begin());
}

// --- the display

displayaccessible::displayaccessible(QWidget* rectangle)
    : QAccessibleWidget(rectangle, QAccessible::Grouping) {
  for (const displayline& l : lines()) told_.push_back(l.text);
}

QString displayaccessible::text(QAccessible::Text t) const {
  return t == QAccessible::Name ? QStringLiteral("Display") : QAccessibleWidget::text(t);
}

// The cells show the text also while the rectangle behind them is hidden
// (before a model is chosen), so the display counts as shown with its cells.
QAccessible::State displayaccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  if (!lines().empty() && widget()->parentWidget() && widget()->parentWidget()->isVisible()) {
    s.invisible = false;
  }
  return s;
}

std::vector<displayline> displayaccessible::lines() const {
  const main* m = panelof(widget());
  if (!m) return {};
  std::vector<displaycell> cells;
  for (int c = 0; c < controlset::kCells; ++c) {
    const QLabel* cell = m->Line1(c);
    cells.push_back(
        {cell->x(), cell->y(), !cell->isHidden(), cell->text().toLatin1().toStdString()});
  }
  return displaylines(cells);
}

int displayaccessible::childCount() const {
  return static_cast<int>(lines().size());
}

QAccessibleInterface* displayaccessible::child(int index) const {
  return children_.at(index, childCount(),
                      [this](int i) { return new displaylineaccessible(widget(), i); });
}

int displayaccessible::indexOfChild(const QAccessibleInterface* child) const {
  return children_.indexof(child);
}

// The keyboard repeats its display text on every poll; only a line that
// reads differently is told, as a text change (which a screen reader
// speaks when it comes, without moving the user's focus).
void displayaccessible::refresh() {
  const std::vector<displayline> now = lines();
  if (now.size() != told_.size()) {
    told_.resize(now.size());
    QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
    tellaccessible(reorder);
  }
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (now[i].text == told_[i]) continue;
    const QString before = QString::fromLatin1(told_[i]);
    told_[i] = now[i].text;
    QAccessibleTextUpdateEvent update(child(static_cast<int>(i)), 0, before,
                                      QString::fromLatin1(told_[i]));
    tellaccessible(update);
  }
}

void announcedisplay(QWidget* rectangle) {
  if (!accessiblelistening() || !rectangle) return;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(rectangle);
  if (auto* display = dynamic_cast<displayaccessible*>(iface)) display->refresh();
}

// --- one display line

QString displaylineaccessible::line() const {
  const QAccessibleInterface* iface =
      owner_ ? QAccessible::queryAccessibleInterface(owner_) : nullptr;
  const auto* display = dynamic_cast<const displayaccessible*>(iface);
  if (!display) return {};
  const std::vector<displayline> all = display->lines();
  return index_ < static_cast<int>(all.size()) ? QString::fromLatin1(all[index_].text) : QString();
}

bool displaylineaccessible::isValid() const {
  return owner_ && parent() && index_ < parent()->childCount();
}

QString displaylineaccessible::text(QAccessible::Text t) const {
  return t == QAccessible::Name || t == QAccessible::Value ? line() : QString();
}

QRect displaylineaccessible::rect() const {
  const main* m = owner_ ? panelof(owner_) : nullptr;
  const auto* display = dynamic_cast<const displayaccessible*>(parent());
  if (!m || !display) return {};
  const std::vector<displayline> all = display->lines();
  if (index_ >= static_cast<int>(all.size())) return {};
  QRect r;
  for (const int c : all[index_].cells) {
    const QLabel* cell = m->Line1(c);
    r |= QRect(cell->mapToGlobal(QPoint(0, 0)), cell->size());
  }
  return r;
}

QAccessible::State displaylineaccessible::state() const {
  QAccessible::State s;
  s.readOnly = true;
  s.invisible = !owner_ || !owner_->window()->isVisible();
  return s;
}

void* displaylineaccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return nullptr;
}

QString displaylineaccessible::text(int start, int end) const {
  const QString all = line();
  if (end < 0 || end > all.size()) end = static_cast<int>(all.size());
  start = std::clamp(start, 0, end);
  return all.mid(start, end - start);
}

QString displaylineaccessible::attributes(int offset, int* start, int* end) const {
  *start = offset;
  *end = offset;
  return {};
}

// --- the factory's part

QAccessibleInterface* panelaccessiblefor(QObject* object) {
  if (auto* k = qobject_cast<macrok*>(object)) return new macrokaccessible(k);
  auto* w = qobject_cast<QWidget*>(object);
  const main* m = panelof(w);
  if (!m || w == m) return nullptr;
  if (w == m->panel()) return new panelaccessible(w);
  if (w == m->Rectangle1()) return new displayaccessible(w);
  if (w == m->jogwheel()) return new jogaccessible(w);
  return nullptr;
}

}  // namespace kx90
