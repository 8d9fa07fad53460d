// Status line: elided text in the menu bar corner.
#include "shell/statusline.h"

#include <QAccessible>
#include <QEvent>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include "platform/accessnotes.h"

namespace kx90 {

namespace {

constexpr int kMargin = 8;  // kept clear on both sides of the text

// The width the menus take, measured as the menu bar measures its items, so
// that it does not depend on the corner widget being laid out first.
int menuswidth(const QMenuBar& bar) {
  const QStyle* style = bar.style();
  const int spacing = style->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, &bar);
  int width = 2 * (style->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, &bar) +
                   style->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, &bar));
  for (const QAction* a : bar.actions()) {
    QStyleOptionMenuItem item;
    item.initFrom(&bar);
    item.text = a->text();
    const QSize text = bar.fontMetrics().size(Qt::TextShowMnemonic, a->text());
    width += style->sizeFromContents(QStyle::CT_MenuBarItem, &item, text, &bar).width() + spacing;
  }
  return width;
}

}  // namespace

void statusline::placein(QMenuBar& bar) {
  bar.setCornerWidget(this, Qt::TopRightCorner);
  show();  // a corner widget added to a shown bar stays hidden otherwise
}

statusline::statusline(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void statusline::settext(const std::string& text) {
  const QString t = QString::fromStdString(text);
  if (t == text_) return;
  text_ = t;
  settip();
  update();
  // Told only on a change: a screen reader speaks a status bar's new text
  // without taking the user's focus away.
  if (accessiblelistening()) {
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    tellaccessible(changed);
  }
}

void statusline::setdetail(const std::string& detail) {
  const QString d = QString::fromStdString(detail);
  if (d == detail_) return;
  detail_ = d;
  settip();
}

void statusline::settip() {
  setToolTip(detail_.isEmpty() ? text_ : text_ + "\n" + detail_);
}

// All the width the menu bar leaves beside its menus, whatever the text, so
// that a new text never needs the bar laid out again; without a menu bar,
// the text's own width.
int statusline::room() const {
  const auto* bar = qobject_cast<const QMenuBar*>(parentWidget());
  if (!bar) return fontMetrics().horizontalAdvance(text_) + 2 * kMargin;
  return std::max(0, bar->width() - menuswidth(*bar));
}

QSize statusline::sizeHint() const {
  return {room(), fontMetrics().height()};
}

QSize statusline::minimumSizeHint() const {
  return {0, fontMetrics().height()};
}

QString statusline::shown() const {
  return fontMetrics().elidedText(text_, Qt::ElideRight, std::max(0, width() - 2 * kMargin));
}

void statusline::paintEvent(QPaintEvent*) {
  QPainter g(this);
  g.setPen(palette().color(QPalette::WindowText));
  g.drawText(rect().adjusted(kMargin, 0, -kMargin, 0), Qt::AlignVCenter | Qt::AlignRight, shown());
}

}  // namespace kx90
