// The main window `main`: the keyboard panel with its fixed control set and
// the panel's timer. It draws the panel and takes its clicks; what the keys
// do, and everything the keyboard reports, is wired around it by the
// application. Layouts move and show its controls; nothing is created later.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>
#include <QTimer>
#include <array>
#include <memory>

#include "panel/controlset.h"
#include "panel/keyorder.h"
#include "panel/layouts.h"
#include "panel/macrok.h"
#include "panel/panelcontroller.h"

namespace kx90 {

class config;
class screens;

class main : public QMainWindow, public panelsurface {
 public:
  // screenset: where the window learns the usable area it must fit; without
  // one it always takes the panel's whole size.
  main(q9sr& sr, config& settings, messageboxes& boxes, const screens* screenset = nullptr);

  // The arrays by index; an index that was not created yields null.
  macrok* macrokey(int i) const;
  macrok* numbk(int i) const;
  QLabel* Line1(int i) const;
  QWidget* Rectangle1() const { return rectangle_; }
  QWidget* jogwheel() const { return jogwheel_; }
  QLabel* Lkey() const { return lkey_; }
  QTimer& Timer1() { return timer1_; }
  panelcontroller& controller() { return controller_; }
  QWidget* panel() const { return panel_; }
  // Scrolls the panel where the screen is smaller than the window.
  QScrollArea* panelview() const { return view_; }

  void setmacros(const macrolookup& macros);
  // Who is told of every key's press, lock question and editor.
  void setkeyowner(macrokowner* owner);
  // Every key's own open sequence, then the stored model.
  void openkeys();
  void Setkbd(int type) { layouts::Setkbd(*this, type); }
  // The display and the LEDs drawn dimmed while the keyboard does not answer.
  void setdimmed(bool on);
  bool isdimmed() const { return dimmed_; }

  // What the controller draws.
  int macrokeycount() const override { return controlset::kMacroKeys; }
  void setlit(int key, bool lit) override;
  void write2kx90(int key) override;
  int linecount() const override { return controlset::kCells; }
  void setline(int cell, const std::string& text) override;
  void setLkey(const std::string& caption) override;

  // What the layouts do.
  void settitle(const std::string& title) override;
  void setwindowsize(int width, int height) override;
  void setkmax(int kmax) override { controller_.kmax = kmax; }
  void setftft(bool ftft) override { controller_.ftft = ftft; }
  void Hideall() override;
  void Readkeys() override { controller_.Readkeys(); }
  bool jog() override;
  void sizekey(keyref key, int width, int height) override;
  void movekey(keyref key, int left, int top) override;
  void showkey(keyref key, bool visible) override;
  void setkeycaption(keyref key, const std::string& caption) override;
  void setkeycolor(keyref key, const std::string& colour) override;
  void clearfled(keyref key) override;
  void clearfmacro(keyref key) override;
  void placerectangle(const controlset::box& at) override;
  void showrectangle(bool visible) override;
  void setcellleft(int cell, int left) override;
  void setcelltop(int cell, int top) override;
  void setcellwidth(int cell, int width) override;
  void setcelltext(int cell, const std::string& text) override;
  void showcell(int cell, bool visible) override;
  void movejogwheel(int left, int top) override;
  void showjogwheel(bool visible) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void createcontrols();
  void fitpanel();
  void refit();
  QSize framesize() const;
  QColor cellcolour() const;
  void colourcells();
  macrok* createkey(controlset::keyref ref);
  macrok& key(keyref ref);
  // Gives the focus to the key a step away from the focused one, or to the
  // first or last key when none has it or, with wrap, when the step leads
  // off the panel; false when there is no key to go to.
  bool stepfocus(keyorder::step way, Qt::FocusReason reason, bool wrap);

  q9sr& sr_;
  config& settings_;
  const screens* screens_;
  panelcontroller controller_;
  QScrollArea* view_ = nullptr;
  QWidget* panel_ = nullptr;
  // What the desktop's frame added when the window was last fitted.
  QSize fittedframe_;
  bool rectangleshown_ = false;
  QWidget* rectangle_ = nullptr;
  std::array<QLabel*, controlset::kCells> cells_{};
  QWidget* jogwheel_ = nullptr;
  std::array<macrok*, controlset::kMacroKeys> macrokeys_{};
  std::array<macrok*, controlset::kNumKeys> numbks_{};
  QLabel* lkey_ = nullptr;
  QTimer timer1_;
  bool dimmed_ = false;
  bool shown_ = false;
};

}  // namespace kx90
