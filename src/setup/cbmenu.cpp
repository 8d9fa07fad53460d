// The menu selector: filling from a menu line, drawing bar, caption, cells and frame, and
// picking a choice with the mouse.
#include "setup/cbmenu.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <cmath>

#include "platform/eventguard.h"
#include "platform/messageboxes.h"
#include "setup/cbmenuaccess.h"
#include "text/asciitext.h"
#include "widgets/cbkey.h"
#include "widgets/drawing.h"
#include "widgets/keyboard.h"

namespace kx90 {
namespace {

uint8_t low8(int32_t v) {
  return static_cast<uint8_t>(v & 0xFF);
}

}  // namespace

cbmenu::cbmenu(messageboxes& boxes, QWidget* parent, int index)
    : QWidget(parent), Index(index), boxes_(boxes), frame_(new focusframe(*this)) {
  setFocusPolicy(Qt::TabFocus);
}

void cbmenu::windowdefaults() {
  Textfont = "System";
  textsize = 0;
  caption = "Undefined";
  rad = 6;
  captioncolor = 0xFFFFFF;
  justify = 1;
  barheight = 20;
  offcolor = 0xD5D5D5;
  bborder = true;
  bbcolor = 0x808080;
  rowcount = 1;
  redraw();
}

void cbmenu::Event_Open() {
  litcolor = 0xC5FFC5;
  fcolor = 0x7F7F7F;
  if (xopen) xopen();
  redraw();
}

int32_t cbmenu::grown(int32_t pixels) const {
  return static_cast<int32_t>(std::lround(pixels * grow));
}

QFont cbmenu::captionfont() const {
  return captionface(Textfont, textsize, {.bold = true});
}

QFont cbmenu::labelfont() const {
  QFont f = namedface(Textfont, textsize);
  f.setBold(false);
  f.setItalic(false);
  f.setUnderline(false);
  return f;
}

menulayout::menugrid cbmenu::grid() const {
  return menulayout::gridfor(width(), height(), barheight, static_cast<int32_t>(array1.size()),
                             colmax);
}

void cbmenu::paintEvent(QPaintEvent*) {
  QPainter g(this);
  redraw1(g);
}

void cbmenu::redraw1(QPainter& g) {
  const int W = width();
  const int H = height();
  g.setRenderHint(QPainter::Antialiasing, false);

  g.setPen(Qt::NoPen);
  g.setBrush(rgb(fcolor));
  g.drawRoundedRect(QRectF(0, 0, W, barheight), rad / 2.0, rad / 2.0);

  if (!caption.empty()) drawcaption(g, grown(15));

  xdraw(g);

  QPen frame(rgb(fcolor), 2);
  frame.setJoinStyle(Qt::MiterJoin);
  g.setPen(frame);
  g.setBrush(Qt::NoBrush);
  g.drawPath(insideoutline(QRectF(0, 0, W, H), rad, 2));
}

void cbmenu::drawcaption(QPainter& g, int32_t baseline) {
  g.setFont(captionfont());
  g.setPen(rgb(captioncolor));
  Draws(g, caption, 0, baseline, width(), justify);
}

void cbmenu::xdraw(QPainter& g) {
  g.setFont(labelfont());
  const menulayout::menugrid cells = grid();
  xw = cells.xw;
  yh = cells.yh;
  for (int32_t i = 0; i < static_cast<int32_t>(array1.size()); ++i) {
    const menulayout::cellorigin at = menulayout::originof(cells, i);
    g.setPen(Qt::NoPen);
    g.setBrush(rgb(i == itemindex ? litcolor : offcolor));
    g.drawRect(QRect(at.left, at.top, xw, yh));
    g.setPen(rgb(textcolor));
    Draws123(g, array1[i], at.left, menulayout::labelbaseline(cells, i) + grown(5) - 5, xw, 1);
    if (bborder && xw > 0 && yh > 0) {
      g.setPen(QPen(rgb(bbcolor), 1));
      g.setBrush(Qt::NoBrush);
      g.drawRect(QRect(at.left, at.top, xw - 1, yh - 1));
    }
    if (i == cursor_) frame_->paint(g, QRect(at.left, at.top, xw, yh));
  }
}

void cbmenu::Draws(QPainter& g, const std::string& text, int32_t x, int32_t y, int32_t width,
                   int32_t placement) {
  const QString s = QString::fromStdString(text);
  const int32_t w = g.fontMetrics().horizontalAdvance(s);
  g.drawText(QPoint(menulayout::placex(placement, x, width, w), y), s);
}

void cbmenu::Draws123(QPainter& g, const std::string& text, int32_t x, int32_t y, int32_t width,
                      int32_t placement) {
  const QFontMetrics m = g.fontMetrics();
  const auto measure = [&m](const std::string& s) {
    return static_cast<int32_t>(m.horizontalAdvance(QString::fromStdString(s)));
  };
  for (const menulayout::labelline& line : menulayout::breaklabel(text, width, measure)) {
    Draws(g, line.text, x, y + grown(line.dy), width, placement);
  }
}

void cbmenu::setfcolor(uint32_t color) {
  if (color == fcolor) return;
  fcolor = color;
  redraw();
}

void cbmenu::Setjustify(int32_t value) {
  if (value == justify) return;
  if (value >= 3) {
    boxes_.alert("0=Left, 1=center, 2=right");
    return;
  }
  justify = value;
  redraw();
}

void cbmenu::Setcaption(const std::string& text) {
  if (sametext(text, caption)) return;
  caption = text;
  redraw();
}

void cbmenu::Add2array(const std::string& choice) {
  array1.push_back(choice);
}

void cbmenu::Addstr(const std::string& text) {
  menulayout::Addstr(array1, text);
}

void cbmenu::Clrmenu() {
  array1.clear();
  caption.clear();
  colmax = 0;
  rowcount = 1;
  redraw();
}

// The owner is asked before anything changes, so that an owner which refuses the offset
// (by throwing) leaves the menu as it was rather than half filled.
void cbmenu::setmenu(const std::string& line) {
  menulayout::menudef def = menulayout::parsemenuline(line);
  const int32_t current = getvalue ? getvalue(low8(def.offset)) : 0;
  const int32_t before = itemindex;
  offset = def.offset;
  itemindex = current;
  cursor_ = current;
  caption = std::move(def.caption);
  array1 = std::move(def.choices);
  const menulayout::menushape shape = menulayout::shapefor(static_cast<int32_t>(array1.size()));
  colmax = shape.colmax;
  rowcount = shape.rowcount;
  // Filled anew from what the keyboard holds: the lit choice is told even
  // where its place is unchanged, as it may be another choice now.
  announcechoice(*this, before);
}

// The owner hears of the choice before it is lit: should it refuse the value (by throwing),
// the lit cell still shows what the owner holds.
bool cbmenu::pick(int32_t choice) {
  if (choice == itemindex) return false;
  if (setvalue) setvalue(low8(offset), low8(choice));
  const int32_t before = itemindex;
  itemindex = choice;
  redraw();
  announcechoice(*this, before);
  return true;
}

bool cbmenu::Event_MouseDown(int x, int y) {
  const std::optional<int32_t> choice =
      menulayout::hittest(grid(), static_cast<int32_t>(array1.size()), x, y);
  if (choice) {
    cursor_ = *choice;
    pick(*choice);
  }
  return false;
}

void cbmenu::focusInEvent(QFocusEvent* event) {
  // A stored value that names no choice leaves the cursor on the first one.
  cursor_ = itemindex >= 0 ? itemindex : (array1.empty() ? -1 : 0);
  QWidget::focusInEvent(event);
}

// The arrows move among the choices and Space or Enter picks one. An arrow
// that leads out of the choices goes on to the window, which moves to the
// next menu.
void cbmenu::keyPressEvent(QKeyEvent* event) {
  const int32_t count = static_cast<int32_t>(array1.size());
  if (ispresskey(*event)) {
    if (!event->isAutoRepeat() && cursor_ >= 0 && cursor_ < count)
      eventguard([&] { pick(cursor_); });
    return;
  }
  int32_t across = 0;
  int32_t down = 0;
  switch (event->key()) {
    case Qt::Key_Left:
      across = -1;
      break;
    case Qt::Key_Right:
      across = 1;
      break;
    case Qt::Key_Up:
      down = -1;
      break;
    case Qt::Key_Down:
      down = 1;
      break;
    default:
      return QWidget::keyPressEvent(event);
  }
  const std::optional<int32_t> to = menulayout::stepchoice(grid(), count, cursor_, across, down);
  if (!to) return event->ignore();
  cursor_ = *to;
  redraw();
}

// The contextual (right) click picks a choice like the primary one, as it
// does on the key controls.
void cbmenu::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
  const QPoint at = event->position().toPoint();
  eventguard([&] { Event_MouseDown(at.x(), at.y()); });
}

}  // namespace kx90
