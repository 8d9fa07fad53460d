// The focus frame of a custom-drawn control: shown only while the control
// holds a focus that came from the keyboard (Tab, Backtab, an arrow key, a
// shortcut, or a key pressed on it), and gone at the next mouse press
// anywhere, so that whoever uses the mouse sees the controls as drawn.
#pragma once

#include <QObject>
#include <QRect>

class QPainter;
class QWidget;

namespace kx90 {

class focusframe : public QObject {
 public:
  // Watches owner's focus and keys; the owner draws the frame with paint.
  explicit focusframe(QWidget& owner);

  bool shown() const { return shown_; }
  // Draws the frame along the inside of box, pen pixels of the highlight colour
  // and a white line inside them, when it is shown.
  void paint(QPainter& g, const QRect& box, int pen = 2) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show(bool on);

  QWidget& owner_;
  bool shown_ = false;
};

}  // namespace kx90
