// The macro key: one custom-drawn key of the on-screen keyboard, with its LED,
// its caption and the macro number it remembers in the settings.
#pragma once

#include <QFont>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "keys/macrolookup.h"
#include "widgets/focusframe.h"

namespace kx90 {

class config;
class q9sr;
class macrok;

// A list without entries answers every code the way a full list answers an unknown one.
class emptymacros : public macrolookup {
 public:
  std::string getcaption(int32_t code) const override { return std::to_string(code); }
  std::string getcolor(int32_t) const override { return "silver"; }
};

// The window that holds the key.
class macrokowner {
 public:
  virtual ~macrokowner() = default;
  // At the start of every press on the key, plain or contextual.
  virtual void action(macrok& key) = 0;
  // True when macro assignment is refused; the owner has told the user already.
  virtual bool Macrolocked() = 0;
  // Runs the macro editor modally on key.tag; the chosen code, or nothing when cancelled.
  virtual std::optional<int32_t> openeditor(macrok& key) = 0;
  // Sends the code the editor gave the key; by default the key writes it itself.
  virtual void writekey(macrok& key);
};

class macrok : public QWidget {
  Q_OBJECT

 public:
  static constexpr uint32_t kGrey = 0x666666;
  // Milliseconds a key held from the keyboard waits after its key's release
  // for the press that follows when the desktop repeats the held key.
  static constexpr int kRepeatGap = 50;

  // name and index: the key's array on the panel ("macrokey", "numbk") and its place in it;
  // the index is also the key number on the wire.
  macrok(q9sr& sr, config& settings, std::string name, int index, QWidget* parent = nullptr);

  // Both may be replaced once the macro editor and the main window exist; without an
  // owner a key has no editor and is never locked.
  void setmacros(const macrolookup& macros) { macros_ = &macros; }
  void setowner(macrokowner* owner) { owner_ = owner; }

  const std::string Name;
  const int Index;

  uint32_t bgcolor = 0x00FF40;
  bool lit = false;
  std::string caption;
  std::string Textfont = "tahoma";
  uint32_t Textcolor = 0x000000;
  int32_t textsize = 12;
  bool Bold = true;
  bool underline = false;
  bool Italic = false;
  int32_t rad = 0;
  bool border = true;
  int32_t CenterY = 0;
  int32_t tag = -2;
  std::string mname;
  int32_t borderwidth = 3;
  uint32_t ledcolor = 0xFFFFFF;
  bool fmacro = true;
  bool fled = true;
  bool twoline = false;
  std::string caption1;
  std::string caption2;

  // The window calls this for every key before its own open handling.
  void Event_Open();
  // What a right click, the Menu key and Shift+F10 do: open the macro editor
  // on a key that has one, after letting go of a key held from the keyboard.
  void contextual();
  // contextual: the secondary (right) button. The result says whether the release counts.
  bool Event_MouseDown(bool contextual);
  void Event_MouseUp();

  void redraw(QPainter& g);
  void setcaption(const std::string& s);
  void setlit(bool on);
  // The LED drawn dimmed while the keyboard does not answer.
  void setdimmed(bool on);
  void setcolor(const std::string& name);
  void setheight(int32_t h);
  void setrad(int32_t r);
  void settextsize(int32_t size);
  void settag(int32_t t);
  void Init();
  void write2kx90();

  // The caption font as drawn, so that callers can measure with the same metrics.
  QFont captionfont() const;
  // Whether the key shows that it has the keyboard's focus.
  bool focusframeshown() const { return frame_->shown(); }
  // Where the tag is kept in the settings: mname followed by Index.
  std::string settingsname() const { return mname + std::to_string(Index); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void repaintkey() { update(); }
  void holdrelease();
  void releaseheld();

  q9sr& sr_;
  config& settings_;
  const macrolookup* macros_;
  macrokowner* owner_ = nullptr;
  bool releasedue_ = false;
  bool dimmed_ = false;
  // The keyboard key holding this key down, 0 when none.
  int heldby_ = 0;
  QTimer lettinggo_;
  focusframe* frame_;
};

}  // namespace kx90
