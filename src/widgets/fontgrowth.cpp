// Measuring a window's texts against their controls, and growing the window.
#include "widgets/fontgrowth.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <algorithm>
#include <cmath>

namespace kx90 {

namespace {

// Room taken beside a check box's or radio button's text by its indicator.
int indicator(const QAbstractButton& b) {
  const QStyle* s = b.style();
  if (qobject_cast<const QRadioButton*>(&b)) {
    return s->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, &b) +
           s->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, &b);
  }
  if (qobject_cast<const QCheckBox*>(&b)) {
    return s->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &b) +
           s->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &b);
  }
  return 0;
}

double ratio(int need, int room) {
  return room > 0 ? static_cast<double>(need) / room : 1.0;
}

// The widest line's need over the width, the lines' height over the height.
double textneed(const QWidget& w, const QString& text, int besides) {
  if (text.isEmpty()) return 0;
  const QFontMetrics m = w.fontMetrics();
  const QStringList lines = text.split('\n');
  int widest = 0;
  for (const QString& line : lines) widest = std::max(widest, m.horizontalAdvance(line));
  return std::max(ratio(widest + besides, w.width()),
                  ratio(m.height() * static_cast<int>(lines.size()), w.height()));
}

// A group's title over its width, and over the room above its first control.
double groupneed(const QGroupBox& g) {
  const QFontMetrics m = g.fontMetrics();
  double need = ratio(m.horizontalAdvance(g.title()), g.width());
  int firsttop = g.height();
  for (const QWidget* child : g.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    firsttop = std::min(firsttop, child->y());
  }
  return std::max(need, ratio(m.height(), firsttop));
}

double need(const QWidget& w) {
  if (const auto* label = qobject_cast<const QLabel*>(&w)) return textneed(w, label->text(), 0);
  if (const auto* button = qobject_cast<const QAbstractButton*>(&w)) {
    return textneed(w, button->text(), indicator(*button));
  }
  if (const auto* group = qobject_cast<const QGroupBox*>(&w)) return groupneed(*group);
  if (qobject_cast<const QTabBar*>(&w)) return ratio(w.fontMetrics().height(), w.height());
  return 0;
}

// The controls the window itself placed: on its pages and in its groups,
// not the parts a list or a pop-up list is built of.
template <typename F>
void eachcontrol(const QWidget& parent, const F& f) {
  for (QWidget* w : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w->isWindow()) continue;
    f(*w);
    const QMetaObject* m = w->metaObject();
    if (m == &QWidget::staticMetaObject || m == &QGroupBox::staticMetaObject) eachcontrol(*w, f);
  }
}

int times(int v, double factor) {
  return static_cast<int>(std::lround(v * factor));
}

}  // namespace

double fontgrowth(const QWidget& window) {
  double factor = 1.0;
  eachcontrol(window, [&](const QWidget& w) { factor = std::max(factor, need(w)); });
  return factor;
}

void growwindow(QWidget& window, double factor) {
  if (factor <= 1.0) return;
  eachcontrol(window, [factor](QWidget& control) {
    QWidget* w = &control;
    const QRect g = w->geometry();
    w->setGeometry(times(g.x(), factor), times(g.y(), factor), times(g.width(), factor),
                   times(g.height(), factor));
    if (auto* bar = qobject_cast<QTabBar*>(w))
      bar->resize(std::max(bar->width(), bar->sizeHint().width()), bar->height());
    QFont f = w->font();
    if (w->testAttribute(Qt::WA_SetFont) && f.pixelSize() > 0) {
      f.setPixelSize(times(f.pixelSize(), factor));
      w->setFont(f);
    }
  });
  window.setFixedSize(times(window.width(), factor), times(window.height(), factor));
}

}  // namespace kx90
