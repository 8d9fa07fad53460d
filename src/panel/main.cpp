// The main window's controls as created, and the panel operations the
// layouts and the controller call on them.
#include "panel/main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "panel/panelaccess.h"
#include "platform/eventguard.h"
#include "platform/screens.h"
#include "settings/config.h"
#include "widgets/contrast.h"
#include "widgets/drawing.h"

namespace kx90 {

namespace {

// The arrows move between the panel's keys, which the window does; a
// scrolled panel follows the key that takes the focus instead.
class panelscroll : public QScrollArea {
 protected:
  void keyPressEvent(QKeyEvent* event) override { event->ignore(); }
};

QRect torect(const controlset::box& b) {
  return {b.left, b.top, b.width, b.height};
}

// A filled rectangle with a border drawn inside its bounds. It covers every
// pixel of its bounds, so a repaint of a display cell on it leaves the window
// and the panel beneath it unpainted.
class filledrect : public QWidget {
 public:
  explicit filledrect(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
  uint32_t fill = controlset::kRectangleFill;
  int borderwidth = controlset::kRectangleBorder;
  bool dim = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter g(this);
    g.fillRect(rect(), Qt::black);
    g.fillRect(rect().adjusted(borderwidth, borderwidth, -borderwidth, -borderwidth),
               dim ? dimmed(fill) : rgb(fill));
  }
};

// The jog wheel is only drawn: a white oval with a one-pixel black border.
class oval : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::black, 1));
    g.setBrush(Qt::white);
    g.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }
};

// A palette rather than a style sheet: the cells are redrawn several times a
// second while the keyboard reports its time code, and a style sheet makes
// each of those paints several times dearer.
void setcellcolour(QLabel* cell, const QColor& colour) {
  QPalette p = cell->palette();
  p.setColor(QPalette::WindowText, colour);
  cell->setPalette(p);
}

// Sizes on this panel are pixels, as the layouts give them; a point size
// would grow with the screen's resolution and overflow the cells.
QFont cellfont() {
  QFont f("DejaVu Sans Mono");
  f.setStyleHint(QFont::Monospace);
  f.setPixelSize(controlset::kCellPoints);
  f.setBold(true);
  return f;
}

// Close and minimise, no maximise: the panel has a fixed size.
constexpr Qt::WindowFlags kFrame = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                   Qt::WindowCloseButtonHint;

}  // namespace

main::main(q9sr& sr, config& settings, messageboxes& boxes, const screens* screenset)
    : QMainWindow(nullptr, kFrame),
      sr_(sr),
      settings_(settings),
      screens_(screenset),
      controller_(sr, *this, boxes),
      view_(new panelscroll),
      panel_(new QWidget) {
  setWindowTitle(controlset::kTitle);
  // Where the whole panel fits, the view is exactly its size and shows no bar.
  view_->setFrameShape(QFrame::NoFrame);
  view_->setWidget(panel_);
  setCentralWidget(view_);
  panel_->setFixedSize(controlset::kWindowWidth, controlset::kWindowHeight);
  setMinimumSize(64, 64);
  createcontrols();
  fitpanel();
  timer1_.setInterval(50);
  connect(&timer1_, &QTimer::timeout, this, guarded([this] { controller_.Timer1_Action(); }));
  timer1_.start();
}

void main::createcontrols() {
  QWidget* panel = panel_;
  rectangle_ = new filledrect(panel);
  rectangle_->setGeometry(torect(controlset::kRectangle1));
  rectangle_->hide();
  for (int c = 0; c < controlset::kCells; ++c) {
    auto* cell = new QLabel(QString::fromLatin1(controlset::celltexts()[c]), panel);
    const QRect at = torect(controlset::cells()[c]);
    // A label whose size may change asks its parent to lay out again on each
    // new text, several times a second with a running time code; the cells
    // sit where the layout puts them, so their size is fixed.
    cell->move(at.topLeft());
    cell->setFixedSize(at.size());
    cell->setFont(cellfont());
    cell->setTextFormat(Qt::PlainText);
    cell->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cells_[c] = cell;
  }
  colourcells();
  jogwheel_ = new oval(panel);
  jogwheel_->setGeometry(torect(controlset::kJogwheel));
  for (const auto& ref : controlset::creationorder()) {
    if (ref == controlset::keyref{controlset::group::numbk, 13}) {
      lkey_ = new QLabel(panel);
      lkey_->setGeometry(torect(controlset::kLkey));
      lkey_->setAutoFillBackground(true);
    }
    createkey(ref);
  }
}

macrok* main::createkey(controlset::keyref ref) {
  const bool macro = ref.in == controlset::group::macrokey;
  const auto& place = macro ? controlset::macrokeys()[ref.index] : controlset::numbks()[ref.index];
  auto* k = new macrok(sr_, settings_, macro ? "macrokey" : "numbk", ref.index, panel_);
  k->caption = "Caption";
  k->Textfont = "System";
  k->textsize = 0;
  k->setGeometry(torect(place.at));
  k->setVisible(place.visible);
  if (macro) {
    macrokeys_[ref.index] = k;
  } else {
    numbks_[ref.index] = k;
  }
  return k;
}

void main::setmacros(const macrolookup& macros) {
  for (auto* k : macrokeys_) k->setmacros(macros);
  for (auto* k : numbks_) k->setmacros(macros);
}

void main::setkeyowner(macrokowner* owner) {
  for (auto* k : macrokeys_) k->setowner(owner);
  for (auto* k : numbks_) k->setowner(owner);
}

void main::openkeys() {
  for (auto* k : macrokeys_) k->Event_Open();
  for (auto* k : numbks_) k->Event_Open();
}

macrok* main::macrokey(int i) const {
  return i >= 0 && i < controlset::kMacroKeys ? macrokeys_[i] : nullptr;
}

macrok* main::numbk(int i) const {
  return i >= 0 && i < controlset::kNumKeys ? numbks_[i] : nullptr;
}

QLabel* main::Line1(int i) const {
  return i >= 0 && i < controlset::kCells ? cells_[i] : nullptr;
}

macrok& main::key(keyref ref) {
  return ref.in == controlset::group::macrokey ? *macrokeys_.at(ref.index) : *numbks_.at(ref.index);
}

void main::setlit(int i, bool lit) {
  if (auto* k = macrokey(i)) k->setlit(lit);
}

void main::write2kx90(int i) {
  if (auto* k = macrokey(i)) k->write2kx90();
}

void main::setline(int cell, const std::string& text) {
  if (auto* c = Line1(cell)) c->setText(QString::fromLatin1(text));
  announcedisplay(rectangle_);
}

void main::setLkey(const std::string& caption) {
  lkey_->setText(QString::fromStdString(caption));
}

void main::settitle(const std::string& title) {
  setWindowTitle(QString::fromStdString(title));
}

// The described sizes are those of the panel below the menu bar.
void main::setwindowsize(int width, int height) {
  panel_->setFixedSize(width, height);
  fitpanel();
}

// What the desktop's frame adds around the window; nothing until the window
// has been framed.
QSize main::framesize() const {
  return frameGeometry().size() - geometry().size();
}

// The whole panel, or as much of it as the usable area of the window's
// screen holds, the rest scrolled. adjustSize would cap a top-level window
// at two thirds of the screen.
void main::fitpanel() {
  const int menu = menuBar()->sizeHint().height();
  fittedframe_ = framesize();
  if (!screens_) {
    view_->setFixedSize(panel_->size());
    resize(panel_->width(), panel_->height() + menu);
    return;
  }
  const QRect frame = frameGeometry();
  const screenrect area = screens_->usablearea(frame.x(), frame.y());
  const int bar = view_->verticalScrollBar()->sizeHint().width();
  const fitted f = fitcontent(panel_->width(), panel_->height(), fittedframe_.width(),
                              fittedframe_.height() + menu, bar, area);
  view_->setFixedSize(f.width, f.height);
  resize(f.width, f.height + menu);
  // A window the desktop placed partly below the screen's edge comes up.
  const screenrect now{frame.x(), frame.y(), f.width + fittedframe_.width(),
                       f.height + menu + fittedframe_.height()};
  const screenrect placed = keeponscreen(now, area);
  if (shown_ && !(placed == now)) move(placed.left, placed.top);
}

// The desktop frames the window after it first shows, and tells the frame
// with a move or a resize; a frame it did not know yet may leave the window
// too tall for the screen.
void main::refit() {
  if (shown_ && screens_ && framesize() != fittedframe_) fitpanel();
}

void main::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  refit();
}

void main::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  refit();
}

// On the display rectangle the cells are white; without it (no model chosen
// yet) they are drawn in a colour that reads on the window's background.
QColor main::cellcolour() const {
  if (rectangleshown_) return dimmed_ ? dimmed(0xFFFFFF) : QColor(Qt::white);
  const uint32_t background = palette().color(QPalette::Window).rgb() & 0xFFFFFF;
  return rgb(dimmed_ ? fadedon(background, 4.5) : readableon(background));
}

void main::colourcells() {
  const QColor colour = cellcolour();
  for (QLabel* cell : cells_) {
    if (cell->palette().color(QPalette::WindowText) != colour) setcellcolour(cell, colour);
  }
}

void main::Hideall() {
  rectangle_->hide();
  rectangleshown_ = false;
  colourcells();
  for (auto* k : macrokeys_) k->hide();
  for (auto* k : numbks_) k->hide();
}

bool main::jog() {
  return settings_.getbool("jog");
}

void main::sizekey(keyref ref, int width, int height) {
  macrok& k = key(ref);
  k.setheight(height);
  k.resize(width, k.height());
}

void main::movekey(keyref ref, int left, int top) {
  key(ref).move(left, top);
}
void main::showkey(keyref ref, bool visible) {
  key(ref).setVisible(visible);
}
void main::setkeycaption(keyref ref, const std::string& c) {
  key(ref).setcaption(c);
}
void main::setkeycolor(keyref ref, const std::string& c) {
  key(ref).setcolor(c);
}
void main::clearfled(keyref ref) {
  key(ref).fled = false;
}
void main::clearfmacro(keyref ref) {
  key(ref).fmacro = false;
}

void main::placerectangle(const controlset::box& at) {
  rectangle_->setGeometry(torect(at));
}
void main::showrectangle(bool visible) {
  rectangle_->setVisible(visible);
  rectangleshown_ = visible;
  colourcells();
}

void main::setcellleft(int c, int left) {
  cells_.at(c)->move(left, cells_.at(c)->y());
}
void main::setcelltop(int c, int top) {
  cells_.at(c)->move(cells_.at(c)->x(), top);
}
void main::setcellwidth(int c, int width) {
  cells_.at(c)->setFixedWidth(std::max(0, width));
}
void main::setcelltext(int c, const std::string& text) {
  cells_.at(c)->setText(QString::fromLatin1(text));
  announcedisplay(rectangle_);
}
void main::showcell(int c, bool visible) {
  cells_.at(c)->setVisible(visible);
}
void main::movejogwheel(int left, int top) {
  jogwheel_->move(left, top);
}
void main::showjogwheel(bool visible) {
  jogwheel_->setVisible(visible);
}

void main::setdimmed(bool on) {
  if (on == dimmed_) return;
  dimmed_ = on;
  static_cast<filledrect*>(rectangle_)->dim = on;
  rectangle_->update();
  colourcells();
  for (macrok* k : macrokeys_) k->setdimmed(on);
  for (macrok* k : numbks_) k->setdimmed(on);
}

// The menus are installed after the window is built, so the menu bar only
// now has its height; fitting here sizes the window before its first frame.
void main::showEvent(QShowEvent* event) {
  if (!shown_) {
    shown_ = true;
    fitpanel();
  }
  QMainWindow::showEvent(event);
}

// Tab and the arrows move through the shown keys in the order they are read.
bool main::stepfocus(keyorder::step way, Qt::FocusReason reason, bool wrap) {
  std::vector<macrok*> keys;
  std::vector<controlset::box> places;
  for (const auto& group :
       {std::span<macrok* const>(macrokeys_), std::span<macrok* const>(numbks_)}) {
    for (macrok* k : group) {
      if (!k->isVisibleTo(centralWidget())) continue;
      keys.push_back(k);
      places.push_back({k->x(), k->y(), k->width(), k->height()});
    }
  }
  if (keys.empty()) return false;
  const auto rows = keyorder::rows(places);
  const auto at = std::find(keys.begin(), keys.end(), focusWidget());
  std::optional<int> to;
  if (at != keys.end()) to = keyorder::next(places, rows, static_cast<int>(at - keys.begin()), way);
  if (!to && (wrap || at == keys.end())) {
    const std::vector<int> all = keyorder::sequence(rows);
    to = way == keyorder::step::back ? all.back() : all.front();
  }
  if (!to) return false;
  keys[*to]->setFocus(reason);
  view_->ensureWidgetVisible(keys[*to], 0, 0);  // on a screen too small for the panel
  return true;
}

// Tab goes round the keys: past the last it comes back to the first.
bool main::focusNextPrevChild(bool next) {
  if (stepfocus(next ? keyorder::step::forward : keyorder::step::back,
                next ? Qt::TabFocusReason : Qt::BacktabFocusReason, true))
    return true;
  return QMainWindow::focusNextPrevChild(next);
}

void main::keyPressEvent(QKeyEvent* event) {
  std::optional<keyorder::step> way;
  switch (event->key()) {
    case Qt::Key_Left:
      way = keyorder::step::back;
      break;
    case Qt::Key_Right:
      way = keyorder::step::forward;
      break;
    case Qt::Key_Up:
      way = keyorder::step::up;
      break;
    case Qt::Key_Down:
      way = keyorder::step::down;
      break;
    default:
      break;
  }
  if (!way || (event->modifiers() & ~Qt::KeypadModifier)) return QMainWindow::keyPressEvent(event);
  // An arrow at the edge of the panel stays where it is.
  stepfocus(*way, Qt::TabFocusReason, false);
}

void main::closeEvent(QCloseEvent* event) {
  event->accept();
  QApplication::quit();
}

}  // namespace kx90
