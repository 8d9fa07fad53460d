// The program's own accessible interfaces, for the controls it draws itself
// and the windows the toolkit cannot tell apart from plain containers.
#pragma once

#include <QAccessibleWidget>

namespace kx90 {

class statusline;

// The status line: a status bar named by its text.
class statuslineaccessible : public QAccessibleWidget {
 public:
  explicit statuslineaccessible(QWidget* line) : QAccessibleWidget(line, QAccessible::StatusBar) {}
  QString text(QAccessible::Text t) const override;
  QAccessibleInterface* parent() const override;
};

// The main window with the status line among its children: the menu bar,
// where the line sits, lists only its menus.
class mainwindowaccessible : public QAccessibleWidget {
 public:
  explicit mainwindowaccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;

 private:
  QWidget* status() const;
};

// Installed once, before the first window is built; later calls do nothing.
void installaccessibles();

}  // namespace kx90
