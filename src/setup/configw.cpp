// The setup window: its controls, the category keys, filling the menus at the
// scroll position, reading and storing values, scrolling and the position.
#include "setup/configw.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "keys/macrosink.h"
#include "platform/eventguard.h"
#include "platform/messageboxes.h"
#include "platform/screens.h"
#include "settings/config.h"
#include "setup/cbfload.h"
#include "widgets/fontgrowth.h"

namespace kx90 {

namespace {

// A wheel notch turns the wheel by 15 degrees, reported in eighths of a degree.
constexpr int kNotch = 120;
// The lines of a menu's two- and three-line labels are this far apart, as
// suits the height of the desktop's default font.
constexpr int kLineStep = 14;

}  // namespace

Configw::Configw(q9sr& sr, config& settings, messageboxes& boxes, const screens& screenset,
                 macrosink& macros, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      programfolder(QCoreApplication::applicationDirPath().toStdString()),
      sr_(sr),
      settings_(settings),
      boxes_(boxes),
      screens_(screenset),
      macros_(macros),
      ScrollBar1_(new QScrollBar(Qt::Vertical, this)),
      kok_(new QPushButton("OK", this)),
      Lversion_(new QLabel("LVersion", this)) {
  setWindowTitle("Setup");
  setFixedSize(kWidth, kHeight);
  setWindowModality(Qt::ApplicationModal);
  for (int i = 0; i < setupvalues::kCategories; ++i) {
    cbk_[i] = new cbkey(this, i);
    cbk_[i]->windowdefaults();
    cbk_[i]->setGeometry(10 + 74 * i, 6, 69, 24);
    cbk_[i]->action = [this, i] { cbk_action(i); };
  }
  for (int i = 0; i < setupvalues::kMenus; ++i) {
    cmb_[i] = new cbmenu(boxes_, this, i);
    cmb_[i]->windowdefaults();
    cmb_[i]->setGeometry(10, 36 + 64 * i, 703, 46);
    cmb_[i]->xopen = [this, i] { cmb_xopen(i); };
    cmb_[i]->getvalue = [this, i](uint8_t offset) { return cmb_getvalue(i, offset); };
    cmb_[i]->setvalue = [this, i](uint8_t offset, uint8_t value) {
      cmb_setvalue(i, offset, value);
    };
  }
  ScrollBar1_->setGeometry(726, 6, 16, 330);
  ScrollBar1_->setSingleStep(1);
  ScrollBar1_->setPageStep(5);
  ScrollBar1_->setRange(0, 0);
  connect(ScrollBar1_, &QScrollBar::valueChanged, this,
          guarded([this] { ScrollBar1_ValueChanged(); }));
  kok_->setGeometry(654, 362, 60, 22);
  // OK has the focus when the window opens (its look depends on it); Tab goes on to the categories.
  kok_->setFocus();
  connect(kok_, &QPushButton::clicked, this, guarded([this] { kok_Action(); }));
  Lversion_->setGeometry(10, 362, 625, 20);
  Lversion_->setTextFormat(Qt::PlainText);  // the text comes from the definitions file
  growforfont();
  for (cbkey* key : cbk_) key->Event_Open(settings_);
  for (cbmenu* menu : cmb_) menu->Event_Open();
  Event_Open();
}

// A desktop font taller than the menus' line spacing grows the window, its
// controls and the menus' spacing alike; the keys' captions follow their height.
void Configw::growforfont() {
  const double lines = static_cast<double>(QFontMetrics(cmb_[0]->labelfont()).height()) / kLineStep;
  const double factor = std::max(lines, fontgrowth(*this));
  if (factor <= 1.0) return;
  growwindow(*this, factor);
  for (cbmenu* menu : cmb_) {
    menu->grow = factor;
    menu->barheight = static_cast<int32_t>(std::lround(menu->barheight * factor));
  }
}

// The window opens once, hidden, laid out with whatever lists it has.
void Configw::Event_Open() {
  if (!fvisible) hide();
  WindowPoz poz{kDesignLeft, kDesignTop};
  settings_.getwindowpoz(poz, "configw");
  move(poz.left, poz.top);
  for (int i = 0; i < setupvalues::kCategories; ++i) cbk_[i]->setcaption(setupvalues::kCaptions[i]);
  cbk_[0]->setlit(true);
  Resize();
  updlit();
}

// The lists are shown the next time the menus are filled.
void Configw::load() {
  cbfdefs defs;
  if (!cbfload::loadfile(programfolder, defs, macros_, boxes_)) {
    unitarray.clear();
    tcarray.clear();
    ifacearray.clear();
    return;
  }
  unitarray = std::move(defs.unitarray);
  tcarray = std::move(defs.tcarray);
  ifacearray = std::move(defs.ifacearray);
  if (defs.version) Lversion_->setText(QString::fromStdString(*defs.version));
  sumode = 0;
}

void Configw::init() {
  sumode = 0;
  updlit();
}

void Configw::Setvisible(bool visible) {
  setVisible(visible);
  fvisible = visible;
}

void Configw::showconfig(bool visible) {
  Setvisible(visible);
  if (visible) Menuwrite();
}

void Configw::Update() {
  if (fvisible) Menuwrite();
}

void Configw::updlit() {
  for (int i = 0; i < setupvalues::kCategories; ++i) cbk_[i]->setlit(i == sumode);
  const int32_t last = static_cast<int32_t>(categorylist().size()) - 1;
  ScrollBar1_->setMaximum(setupvalues::scrollmaximum(last));
  ScrollBar1_->setMinimum(0);
  ScrollBar1_->setValue(0);
  Menuwrite();
}

const std::vector<std::string>& Configw::categorylist() const {
  switch (sumode) {
    case 0:
      return unitarray;
    case 1:
      return tcarray;
    default:
      return ifacearray;
  }
}

void Configw::Menuwrite() {
  menuwrite1(categorylist());
}

// Menu i shows line s + i of the list. Changes in "Unit" and "TC Gen" are
// held back while the menus fill (updmenu). Should a line's offset be out of
// range, that menu and the ones after it are emptied, so none keeps a setting
// of another line or category that a click would write into this category's
// block; the menus are still laid out and shown, updmenu is false again, and
// the error goes on to the application.
void Configw::menuwrite1(const std::vector<std::string>& list) {
  updmenu = true;
  const auto finish = [this] {
    Resize();
    updmenu = false;
    Refreshall();
  };
  int i = 0;
  try {
    const int64_t last = static_cast<int64_t>(list.size()) - 1;
    const int64_t s = ScrollBar1_->value();
    for (; i < setupvalues::kMenus; ++i) {
      if (i + s <= last) {
        cmb_[i]->setmenu(list[i + s]);
      } else {
        cmb_[i]->Clrmenu();
      }
    }
  } catch (...) {
    for (; i < setupvalues::kMenus; ++i) cmb_[i]->Clrmenu();
    finish();
    throw;
  }
  finish();
}

void Configw::Resize() {
  std::array<int32_t, setupvalues::kMenus> rows{};
  for (int i = 0; i < setupvalues::kMenus; ++i) rows[i] = cmb_[i]->rowcount;
  const auto places =
      setupvalues::layoutmenus(rows, cbk_[0]->y(), cbk_[0]->height(), kok_->y(), ScrollBar1_->x());
  for (int i = 0; i < setupvalues::kMenus; ++i) {
    cmb_[i]->setGeometry(places[i].left, places[i].top, places[i].width, places[i].height);
  }
}

void Configw::Refreshall() {
  for (cbmenu* menu : cmb_) menu->update();
}

uint8_t Configw::getvalue(uint8_t offset) const {
  return setupvalues::readvalue(sr_, sumode, offset);
}

// The copy takes the change either way; the keyboard only with a port.
void Configw::setvalue(uint8_t offset, uint8_t value) {
  if (!setupvalues::storevalue(sr_, sumode, offset, value, updmenu) && tell) {
    tell("Setup Menu: no port");
  }
}

std::string Configw::geterrorcaption(int32_t number) {
  return "Error Number: " + std::to_string(number);
}

void Configw::cbk_action(int index) {
  sumode = index;
  updlit();
}

void Configw::cmb_xopen(int index) {
  cmb_.at(index)->justify = 1;
}

uint8_t Configw::cmb_getvalue(int, uint8_t offset) {
  return getvalue(offset);
}

void Configw::cmb_setvalue(int, uint8_t offset, uint8_t value) {
  setvalue(offset, value);
}

void Configw::ScrollBar1_ValueChanged() {
  Menuwrite();
}

// The button only hides the window; it sends nothing to the unit.
void Configw::kok_Action() {
  showconfig(false);
}

// Steps down the list are positive; the scroll bar stops at either end.
void Configw::Event_MouseWheel(int steps) {
  const int64_t wanted = static_cast<int64_t>(ScrollBar1_->value()) + steps;
  ScrollBar1_->setValue(static_cast<int>(
      std::clamp<int64_t>(wanted, ScrollBar1_->minimum(), ScrollBar1_->maximum())));
}

// Keeps the title bar below the desktop's top bar on a single screen, then
// remembers where the window stands.
void Configw::Event_Moved() {
  const int top = usabletop(screens_, y());
  if (top != y()) move(x(), top);
  settings_.putwindowpoz(WindowPoz{x(), top}, "configw");
}

// However the window goes (OK, Escape, the desktop), the flag follows.
void Configw::hideEvent(QHideEvent* event) {
  fvisible = false;
  QDialog::hideEvent(event);
}

void Configw::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  if (isVisible()) Event_Moved();
}

void Configw::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (cmb_[0]) Resize();
}

// A wheel turned toward the user moves down the list, one line a notch.
void Configw::wheelEvent(QWheelEvent* event) {
  wheelrest_ += event->angleDelta().y();
  const int notches = wheelrest_ / kNotch;
  wheelrest_ -= notches * kNotch;
  if (notches != 0) eventguard([&] { Event_MouseWheel(-notches); });
  event->accept();
}

// An arrow that a category key or a menu left to the window.
void Configw::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool arrowkey =
      key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
  if (!arrowkey || (event->modifiers() & ~Qt::KeypadModifier)) return QDialog::keyPressEvent(event);
  bool used = false;
  eventguard([&] { used = arrow(key); });
  if (!used) event->ignore();
}

bool Configw::arrow(int key) {
  QWidget* focused = focusWidget();
  for (int i = 0; i < setupvalues::kMenus; ++i)
    if (focused == cmb_[i]) return arrowfrommenu(i, key);
  for (int i = 0; i < setupvalues::kCategories; ++i) {
    if (focused != cbk_[i]) continue;
    const int to = key == Qt::Key_Left ? i - 1 : key == Qt::Key_Right ? i + 1 : -1;
    if (to >= 0 && to < setupvalues::kCategories) {
      cbk_[to]->setFocus(Qt::TabFocusReason);
      return true;
    }
    if (key != Qt::Key_Down || cmb_[0]->array1.empty()) return false;
    cmb_[0]->setFocus(Qt::TabFocusReason);
    return true;
  }
  return false;
}

// Up and down go from menu to menu; past the first or the last the list
// scrolls by a line as the wheel does, and above the list lies the lit category.
bool Configw::arrowfrommenu(int menu, int key) {
  if (key == Qt::Key_Up) {
    if (menu > 0) {
      cmb_[menu - 1]->setFocus(Qt::TabFocusReason);
    } else if (ScrollBar1_->value() > ScrollBar1_->minimum()) {
      Event_MouseWheel(-1);
    } else {
      cbk_.at(std::clamp(sumode, 0, setupvalues::kCategories - 1))->setFocus(Qt::TabFocusReason);
    }
    return true;
  }
  if (key != Qt::Key_Down) return false;
  if (menu + 1 < setupvalues::kMenus && !cmb_[menu + 1]->array1.empty()) {
    cmb_[menu + 1]->setFocus(Qt::TabFocusReason);
    return true;
  }
  if (ScrollBar1_->value() >= ScrollBar1_->maximum()) return false;
  Event_MouseWheel(1);
  return true;
}

}  // namespace kx90
