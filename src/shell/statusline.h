// The connection's status line in the menu bar's free right-hand corner:
// one line of text, elided to the room the menus leave, in full as its tip.
#pragma once

#include <QMenuBar>
#include <QWidget>
#include <string>

namespace kx90 {

class statusline : public QWidget {
 public:
  explicit statusline(QWidget* parent = nullptr);

  // Becomes the bar's right-hand corner widget.
  void placein(QMenuBar& bar);

  void settext(const std::string& text);
  QString text() const { return text_; }
  // A second line for the tip only: what went wrong on the line.
  void setdetail(const std::string& detail);
  // The text as drawn in the width it has now.
  QString shown() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int room() const;
  void settip();

  QString text_;
  QString detail_;
};

}  // namespace kx90
