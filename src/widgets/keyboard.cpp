// Keys that press and keys that ask for the context menu.
#include "widgets/keyboard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace kx90 {

namespace {

// Holding any of these means it is a chord. Shift is not among them, so Shift+Space still presses.
constexpr Qt::KeyboardModifiers kChords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

}  // namespace

bool ispresskey(const QKeyEvent& event) {
  if (event.modifiers() & kChords) return false;
  const int key = event.key();
  return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool iscontextkey(const QKeyEvent& event) {
  // Shift must be held and Ctrl, Alt and Meta all released: Shift+F10 matches, but Ctrl+Shift+F10
  // and plain F10 do not.
  return event.key() == Qt::Key_F10 &&
         (event.modifiers() & (kChords | Qt::ShiftModifier)) == Qt::ShiftModifier;
}

void opencontextmenu(QWidget& widget) {
  // The cursor rectangle is in the widget's own coordinates. The event carries the point both as
  // it is and mapped to the screen.
  const QPoint at = widget.inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
  QContextMenuEvent event(QContextMenuEvent::Keyboard, at, widget.mapToGlobal(at));
  QCoreApplication::sendEvent(&widget, &event);
}

}  // namespace kx90
