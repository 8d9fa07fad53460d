// The caption key: a small custom-drawn push key with a one-line caption and a
// lit state, used as the setup window's category tabs and the traffic view's toggle.
#pragma once

#include <QFont>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "widgets/drawing.h"
#include "widgets/focusframe.h"

namespace kx90 {

class config;

class cbkey : public QWidget {
  Q_OBJECT

 public:
  // index: the key's place in its window's group (0 for a key of its own).
  explicit cbkey(QWidget* parent = nullptr, int index = 0);

  const int Index;

  uint32_t litcolor = 0x00FF40;
  uint32_t offcolor = 0xD0D0D0;
  bool lit = false;
  std::string caption;
  std::string Textfont = "tahoma";
  uint32_t TextLitcolor = 0x000000;
  uint32_t TextOffColor = 0x000000;
  int32_t textsize = 12;
  bool Bold = true;
  bool underline = false;
  bool Italic = false;
  int32_t rad = 6;
  bool border = true;

  // Raised at the start of every press, left or right button; the owning window decides
  // what the click means (a group handler captures the key's Index).
  std::function<void()> action;

  // The values every key in the program's windows is created with: lit colour 0x80FF80,
  // caption "Caption", font "System", text size 0 (replaced at open).
  void windowdefaults();

  // The owning window calls this once when it opens: the caption font from the settings
  // ("basefont"), then the text size derived from the height.
  void Event_Open(config& settings);
  // A press at (x, y): raises action; the answer says the release is wanted.
  bool Event_MouseDown(int x, int y);

  // Composes the key off-screen and puts it on the control in one step.
  void redraw();
  void setcaption(const std::string& s);
  void setlit(bool on);
  void setcolor(const std::string& name);
  void setheight(int32_t h);
  void settextsize(int32_t size);

  // The caption font as drawn, so that callers can measure with the same metrics.
  QFont captionfont() const;
  // The last composed image, as copied to the control (W x H at a pixel ratio of 1).
  const QImage& surface() const { return surface_; }
  bool focusframeshown() const { return frame_->shown(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QImage compose() const;

  QImage surface_;
  focusframe* frame_;
  // The key that pressed this one and is still held, 0 when none; the timer
  // lets it go unless the desktop's repeat presses it again at once.
  int heldby_ = 0;
  QTimer lettinggo_;
};

}  // namespace kx90
