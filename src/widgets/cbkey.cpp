// The caption key: off-screen drawing, the colour rule, the height rule and the press.
#include "widgets/cbkey.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <algorithm>

#include "platform/eventguard.h"
#include "settings/config.h"
#include "text/asciitext.h"
#include "widgets/cbkeyaccess.h"
#include "widgets/keyboard.h"

namespace kx90 {
cbkey::cbkey(QWidget* parent, int index)
    : QWidget(parent), Index(index), frame_(new focusframe(*this)) {
  // Reached by Tab and the arrows; a click leaves the focus where it was.
  setFocusPolicy(Qt::TabFocus);
  lettinggo_.setSingleShot(true);
  lettinggo_.setInterval(50);
  connect(&lettinggo_, &QTimer::timeout, this, guarded([this] { heldby_ = 0; }));
}

void cbkey::windowdefaults() {
  litcolor = 0x80FF80;
  caption = "Caption";
  Textfont = "System";
  textsize = 0;
  Bold = true;
  rad = 6;
  border = true;
  redraw();
}

void cbkey::Event_Open(config& settings) {
  Textfont = settings.getfont("basefont");
  setheight(height());
}

bool cbkey::Event_MouseDown(int, int) {
  if (action) action();
  return true;
}

QFont cbkey::captionfont() const {
  return captionface(Textfont, textsize, {.bold = Bold, .italic = Italic, .underline = underline});
}

QImage cbkey::compose() const {
  const int W = width();
  const int H = height();
  // Composed at the screen's pixel density, so that the caption stays sharp on a dense screen
  // while every coordinate below stays in the key's own pixels.
  const qreal dpr = devicePixelRatioF();
  QImage image(QSize(std::max(W, 1), std::max(H, 1)) * dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::transparent);
  QPainter g(&image);
  g.setRenderHint(QPainter::Antialiasing, false);

  g.setPen(Qt::NoPen);
  g.setBrush(rgb(lit ? litcolor : offcolor));
  g.drawRoundedRect(QRectF(1, 1, W - 1, H - 1), rad / 2.0, rad / 2.0);

  if (!caption.empty()) {
    const QString text = QString::fromStdString(caption);
    g.setPen(rgb(lit ? TextLitcolor : TextOffColor));
    g.setFont(captionfont());
    const int w = g.fontMetrics().horizontalAdvance(text);
    const int x = static_cast<int>(W / 2.0 - w / 2.0);
    const int b = static_cast<int>(H / 2.0 + textsize / 2.0);
    g.drawText(QPoint(x, b - H / 8), text);
  }

  // Small keys get a square outline: an arc would cut into the caption.
  g.setPen(QPen(QColor(Qt::black), 1));
  g.setBrush(Qt::NoBrush);
  g.drawPath(insideoutline(QRectF(0, 0, W, H), H <= 12 ? 0 : 6, 1));
  return image;
}

void cbkey::redraw() {
  surface_ = compose();
  update();
}

void cbkey::paintEvent(QPaintEvent*) {
  if (surface_.deviceIndependentSize() != QSizeF(size())) surface_ = compose();
  QPainter p(this);
  p.drawImage(0, 0, surface_);
  frame_->paint(p, rect());
}

// Space or Enter is a press; a held key's repeats are not, marked as such or
// not (then a release with a press of the same key right after it).
void cbkey::keyPressEvent(QKeyEvent* event) {
  if (!ispresskey(*event)) return QWidget::keyPressEvent(event);
  if (event->key() == heldby_) return lettinggo_.stop();
  if (event->isAutoRepeat()) return;
  heldby_ = event->key();
  eventguard([&] { Event_MouseDown(width() / 2, height() / 2); });
}

void cbkey::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat() || event->key() != heldby_) return QWidget::keyReleaseEvent(event);
  lettinggo_.start();
}

// The release goes elsewhere once the focus has.
void cbkey::focusOutEvent(QFocusEvent* event) {
  heldby_ = 0;
  lettinggo_.stop();
  QWidget::focusOutEvent(event);
}

// The focused key takes its own keys before any shortcut of its window.
bool cbkey::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && ispresskey(*static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void cbkey::resizeEvent(QResizeEvent*) {
  surface_ = compose();
}

void cbkey::setcaption(const std::string& s) {
  if (sametext(s, caption)) return;
  caption = s;
  redraw();
}

void cbkey::setlit(bool on) {
  if (on == lit) return;
  lit = on;
  redraw();
  announcelit(*this);
}

void cbkey::setcolor(const std::string& name) {
  if (sametext(name, "red")) {
    litcolor = 0xFF0000;
    TextLitcolor = 0xFFFFFF;
  } else if (sametext(name, "lime")) {
    litcolor = 0x00FF00;
    TextLitcolor = 0x000000;
  } else {
    litcolor = 0xC5FFC5;
    TextLitcolor = 0x000000;
  }
  redraw();
}

// The corners go before the text size draws the key, so the drawing already has them.
void cbkey::setheight(int32_t h) {
  resize(width(), h);
  if (h < 12) rad = 0;
  settextsize((height() * 4) / 7);
}

void cbkey::settextsize(int32_t size) {
  textsize = size;
  redraw();
}

// Both buttons count: the right one is the contextual click, and the owner treats it alike.
void cbkey::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
  const QPoint at = event->position().toPoint();
  eventguard([&] { Event_MouseDown(at.x(), at.y()); });
}

}  // namespace kx90
