// When the focus frame shows, and how it looks.
#include "widgets/focusframe.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace kx90 {

namespace {

bool fromkeyboard(Qt::FocusReason reason) {
  return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason;
}

// The focus leaves and comes back with its window or a popup menu; the
// frame stays as it was across that.
bool passing(Qt::FocusReason reason) {
  return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

bool modifieronly(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
         key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_Super_L ||
         key == Qt::Key_Super_R;
}

}  // namespace

focusframe::focusframe(QWidget& owner) : QObject(&owner), owner_(owner) {
  owner.installEventFilter(this);
}

void focusframe::paint(QPainter& g, const QRect& box, int pen) const {
  if (!shown_ || box.width() < 3 * pen + 2 || box.height() < 3 * pen + 2) return;
  g.save();
  g.setRenderHint(QPainter::Antialiasing, false);
  g.setBrush(Qt::NoBrush);
  const QColor highlight = owner_.palette().color(QPalette::Active, QPalette::Highlight);
  for (int i = 0; i < pen; ++i) {
    g.setPen(QPen(highlight, 1));
    g.drawRect(box.adjusted(i, i, -1 - i, -1 - i));
  }
  g.setPen(QPen(Qt::white, 1));
  g.drawRect(box.adjusted(pen, pen, -1 - pen, -1 - pen));
  g.restore();
}

void focusframe::show(bool on) {
  if (on == shown_) return;
  shown_ = on;
  // While shown, a mouse press anywhere in the program takes the frame away.
  if (on) {
    qApp->installEventFilter(this);
  } else {
    qApp->removeEventFilter(this);
  }
  owner_.update();
}

bool focusframe::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      show(false);
      break;
    case QEvent::FocusIn:
      if (watched == &owner_) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (!passing(reason)) show(fromkeyboard(reason));
      }
      break;
    case QEvent::FocusOut:
      if (watched == &owner_ && !passing(static_cast<QFocusEvent*>(event)->reason())) show(false);
      break;
    case QEvent::KeyPress:
      if (watched == &owner_ && owner_.hasFocus() &&
          !modifieronly(static_cast<QKeyEvent*>(event)->key()))
        show(true);
      break;
    default:
      break;
  }
  return false;
}

}  // namespace kx90
