// The panel as a screen reader sees it: each key a push button named by its
// caption with its LED as its checked state, the display as one text object
// per line, the jog wheel by name. The display cells themselves stay out of
// the tree; their lines stand for them.
#pragma once

#include <QAccessibleWidget>
#include <string>
#include <vector>

#include "text/readable.h"
#include "widgets/accessparts.h"

namespace kx90 {

class macrok;

class macrokaccessible : public QAccessibleWidget {
 public:
  explicit macrokaccessible(macrok* key);

  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  // QAccessibleWidget is its own action interface. A key with a macro
  // also offers its macro editor.
  QStringList actionNames() const override;
  void doAction(const QString& name) override;
  QStringList keyBindingsForAction(const QString& name) const override;

  static QString editmacroAction();

 private:
  macrok* key() const;
};

// The main window's drawing surface: its children without the display cells.
class panelaccessible : public QAccessibleWidget {
 public:
  explicit panelaccessible(QWidget* panel) : QAccessibleWidget(panel, QAccessible::Pane) {}

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;

 private:
  std::vector<QWidget*> children() const;
};

// The display rectangle, holding one text object per line of the display.
class displayaccessible : public QAccessibleWidget {
 public:
  explicit displayaccessible(QWidget* rectangle);

  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;

  // The lines as the cells show them now.
  std::vector<displayline> lines() const;
  // Tells of each line whose text differs from what was last told.
  void refresh();

 private:
  mutable accesschildren children_;
  std::vector<std::string> told_;
};

// One line of the display, read as text.
class displaylineaccessible : public accessitem, public QAccessibleTextInterface {
 public:
  displaylineaccessible(QWidget* rectangle, int line) : accessitem(rectangle, line) {}

  bool isValid() const override;
  QString text(QAccessible::Text t) const override;
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::StaticText; }
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // Read-only text without a caret or a selection.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override;
  int characterCount() const override { return static_cast<int>(line().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override;

 private:
  QString line() const;
};

// Tells a screen reader that the key's LED changed.
void announcelit(macrok& key);
// Tells a screen reader of the display lines that changed, if any did.
void announcedisplay(QWidget* rectangle);
// The panel's own interfaces, or null for an object that is not the panel's.
QAccessibleInterface* panelaccessiblefor(QObject* object);

}  // namespace kx90
