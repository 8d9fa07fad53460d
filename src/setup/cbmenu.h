// The menu selector: one setting of the unit as a title bar over a grid of choice cells,
// the current choice lit; a click on another cell reports the new value to the owner.
#pragma once

#include <QFont>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "setup/menulayout.h"
#include "widgets/focusframe.h"

class QPainter;

namespace kx90 {

class messageboxes;

class cbmenu : public QWidget {
  Q_OBJECT

 public:
  // boxes: where a refused placement is reported. index: the menu's place in its group.
  explicit cbmenu(messageboxes& boxes, QWidget* parent = nullptr, int index = 0);

  const int Index;

  uint32_t fcolor = 0x7F7F7F;
  std::string Textfont = "System";
  uint32_t captioncolor = 0xFFFFFF;
  int32_t textsize = 12;
  std::string caption = "Undefined";
  int32_t justify = 0;
  int32_t barheight = 20;
  int32_t rad = 0;
  std::vector<std::string> array1;
  int32_t colmax = 0;
  const int32_t lrsp = menulayout::lrsp;
  uint32_t offcolor = 0xD5D5D5;
  const uint32_t textcolor = 0x000000;
  const int32_t xsp = menulayout::xsp;
  int32_t xw = 0;
  int32_t yh = 0;
  const int32_t ysp = menulayout::ysp;
  int32_t itemindex = 0;
  uint32_t litcolor = 0xC5FFC5;
  bool bborder = true;
  uint32_t bbcolor = 0x808080;
  int32_t offset = 0;
  int32_t rowcount = 1;
  // How much the owning window grew for a larger desktop font: the caption's
  // baseline and the spacing of a label's lines grow with it.
  double grow = 1.0;

  // Events to the owner. Offsets and values travel as their low eight bits.
  // xopen: once, as the menu opens, before its first drawing.
  std::function<void()> xopen;
  // Asked while setmenu fills the menu: the current value of the setting's byte.
  // Without a handler the first choice is current.
  std::function<uint8_t(uint8_t offset)> getvalue;
  // A click made a different choice current.
  std::function<void(uint8_t offset, uint8_t value)> setvalue;

  // The values the setup window's menus are created with: font "System", text size 0,
  // corner size 6, caption centred.
  void windowdefaults();

  // The owning window calls this once when it opens, after wiring the events: the open-time
  // bar and lit colours, xopen, then a drawing.
  void Event_Open();
  // A press of either button at (x, y) relative to the control; never claims the release.
  bool Event_MouseDown(int x, int y);

  // Draws the whole control: bar, caption, cells, frame.
  void redraw1(QPainter& g);
  void setfcolor(uint32_t color);
  // 0 left, 1 centre, 2 right; 3 or more is refused with a message.
  void Setjustify(int32_t value);
  void Draws(QPainter& g, const std::string& text, int32_t x, int32_t y, int32_t width,
             int32_t placement);
  void Draws123(QPainter& g, const std::string& text, int32_t x, int32_t y, int32_t width,
                int32_t placement);
  // Lays out (xw, yh from the current size) and draws the cells.
  void xdraw(QPainter& g);
  // Appends one choice; no drawing.
  void Add2array(const std::string& choice);
  // Appends the tab-separated choices of text; no drawing.
  void Addstr(const std::string& text);
  // No choices, no caption, one row; redraws.
  void Clrmenu();
  // Fills the menu from one menu definition line, asking getvalue for the current choice.
  // No drawing: the owner refreshes afterwards. Should getvalue throw, the menu is left as
  // it was.
  void setmenu(const std::string& line);
  void Setcaption(const std::string& text);

  // The choice the keyboard is on while the menu has the focus: the current
  // one when the focus arrives, moved by the arrow keys, picked by Space or Enter.
  int32_t cursor() const { return cursor_; }
  bool focusframeshown() const { return frame_->shown(); }

  // The grid as the current size lays it out.
  menulayout::menugrid grid() const;
  // Caption and label fonts as drawn.
  QFont captionfont() const;
  QFont labelfont() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void drawcaption(QPainter& g, int32_t baseline);
  // Makes choice current, telling the owner first; false when it already was.
  bool pick(int32_t choice);
  int32_t grown(int32_t pixels) const;
  void redraw() { update(); }

  messageboxes& boxes_;
  int32_t cursor_ = 0;
  focusframe* frame_;
};

}  // namespace kx90
