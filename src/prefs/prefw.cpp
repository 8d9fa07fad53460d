// Preferences window. Positions are those of the window's own area; the
// controls of each tab sit on a page that covers the window, and the tab bar
// shows one page at a time. A control inside a group box is placed by its
// window position less the group's.
#include "prefs/prefw.h"

#include <QAbstractItemView>
#include <QInputDevice>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "platform/clock.h"
#include "platform/eventguard.h"
#include "platform/screens.h"
#include "widgets/fontgrowth.h"

namespace kx90 {

namespace {

template <typename W>
W* at(W* w, int left, int top, int width, int height) {
  w->setGeometry(left, top, width, height);
  return w;
}

template <typename W>
W* in(QGroupBox* group, W* w, int left, int top, int width, int height) {
  w->setParent(group);
  w->setGeometry(left - group->x(), top - group->y(), width, height);
  return w;
}

constexpr int kTabBottom = 30;  // where the tab panel's frame starts below its tabs

// What the revision labels show until a keyboard has told its revisions.
constexpr const char* kPcbrev = "pcbrev";
constexpr const char* kCorerev = "corerev";
constexpr const char* kMainrev = "mainrev";

// A pop-up list that lists the ports anew each time it opens.
class portcombo : public QComboBox {
 public:
  std::function<void()> opening;
  void showPopup() override {
    if (opening) opening();
    QComboBox::showPopup();
  }
};

}  // namespace

prefw::prefw(QWidget& beside, std::function<void(int)> setkbd, portselect& chooser,
             config& settings, messageboxes& boxes, filedialogs& dialogs, q9sr& sr,
             const q9serial& link, const screens& screenset, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      beside_(beside),
      setkbd_(std::move(setkbd)),
      chooser_(chooser),
      settings_(settings),
      boxes_(boxes),
      screens_(screenset),
      firmware_(
          sr, boxes, dialogs, [&link] { return link.serialopen; }, steadyms),
      fjog_(new QTabBar(this)) {
  setWindowTitle("Preferences");
  setFixedSize(351, 472);
  auto* frame = at(new QGroupBox(this), 17, kTabBottom, 326, 427 - kTabBottom);
  frame->lower();
  fjog_->addTab("Tab 0");
  fjog_->addTab("Tab 1");
  fjog_->setGeometry(17, 8, fjog_->sizeHint().width(), kTabBottom - 8);
  for (auto& page : pages_) page = at(new QWidget(this), 0, 0, 351, 432);
  fjog_->raise();  // the pages cover the window but must not take the tabs' clicks
  buildfirsttab(pages_[0]);
  buildsecondtab(pages_[1]);
  showpage(0);
  connect(fjog_, &QTabBar::currentChanged, this, guarded([this](int page) { showpage(page); }));

  auto* kclose = at(new QPushButton("Close", this), 239, 432, 80, 20);
  connect(kclose, &QPushButton::clicked, this, &QWidget::hide);
  vlabel1_ = at(new QLabel(this), 17, 432, 208, 20);
  vlabel1_Open();
  chooserchanged_ = chooser_.changed.listen([this](const portselect::change&) { fillchooser(); });
  growwindow(*this, fontgrowth(*this));
}

void prefw::buildfirsttab(QWidget* tab) {
  auto* group1 = at(new QGroupBox("KX-90 Port", tab), 24, 171, 304, 65);
  auto* ports = new portcombo;
  ports->opening = guarded([this] { chooser_.relist(); });
  ports_ = in(group1, static_cast<QComboBox*>(ports), 31, 200, 227, 20);
  connect(ports_, &QComboBox::activated, this, guarded([this](int row) { chooser_.select(row); }));
  auto* krefresh = in(group1, new QPushButton("Refresh"), 264, 200, 55, 22);
  connect(krefresh, &QPushButton::clicked, this, guarded([this] { chooser_.refresh(); }));

  auto* revbox = at(new QGroupBox("Revision", tab), 38, 57, 149, 77);
  pcbrev_ = in(revbox, new QLabel(kPcbrev), 45, 77, 130, 16);
  corerev_ = in(revbox, new QLabel(kCorerev), 45, 93, 130, 16);
  mainrev_ = in(revbox, new QLabel(kMainrev), 45, 109, 130, 16);
  // The labels are narrow for a desktop font; a small one keeps all ten bytes in view.
  for (QLabel* label : {pcbrev_, corerev_, mainrev_}) {
    QFont small = label->font();
    small.setPixelSize(10);
    label->setFont(small);
  }

  keyboard_ = at(new QGroupBox("Keyboard", tab), 193, 40, 135, 137);
  const char* names[kModels] = {"KX90", "MQ90", "KXVS", "HBW", "MQZN"};
  const int tops[kModels] = {62, 80, 129, 151, 105};
  for (int i = 0; i < kModels; ++i) {
    rb1_[i] = in(keyboard_, new QRadioButton(names[i]), 202, tops[i], 66, 20);
    connect(rb1_[i], &QRadioButton::toggled, this, guarded([this, i](bool on) {
              if (on) rb1_Action(i);
            }));
  }
  jog_ = in(keyboard_, new QCheckBox("JOG"), 270, 151, 49, 20);
  connect(jog_, &QCheckBox::clicked, this, guarded([this] { jog_Action(); }));

  bevelbutton1_ = at(new QPushButton("Load kbd file", tab), 38, 143, 149, 22);
  connect(bevelbutton1_, &QPushButton::clicked, this, guarded([this] { BevelButton1_Action(); }));

  builddownload(tab);
}

void prefw::buildsecondtab(QWidget* tab) {
  lb1_ = at(new QListWidget(tab), 26, 45, 301, 263);
  auto* clear = at(new QPushButton("Clear", tab), 35, 322, 80, 20);
  connect(clear, &QPushButton::clicked, lb1_, &QListWidget::clear);
  testf_ = at(new QCheckBox("Test", tab), 251, 322, 76, 20);
}

void prefw::builddownload(QWidget* tab) {
  auto* dlbox = at(new QGroupBox("Update Firmware", tab), 24, 250, 304, 170);
  kenabsw_ = in(dlbox, new QPushButton("Enable"), 31, 270, 56, 18);
  kfile_ = in(dlbox, new QPushButton("File"), 96, 270, 39, 18);
  kstart_ = in(dlbox, new QPushButton("Start"), 138, 270, 49, 20);
  krestart_ = in(dlbox, new QPushButton("Restart"), 199, 270, 59, 18);
  kreset_ = in(dlbox, new QPushButton("Reset"), 270, 270, 49, 18);
  desc_ = in(dlbox, new QListWidget, 31, 300, 288, 80);
  pbar_ = in(dlbox, new QProgressBar, 31, 392, 288, 20);
  lfinished_ = in(dlbox, new QLabel("Finished"), 31, 390, 288, 20);
  lfinished_->setAlignment(Qt::AlignCenter);

  connect(kenabsw_, &QPushButton::clicked, this, guarded([this] { kenabsw_Action(); }));
  const std::pair<QPushButton*, void (firmwaredownload::*)()> actions[] = {
      {kfile_, &firmwaredownload::kfile_Action},
      {kstart_, &firmwaredownload::kstart_Action},
      {krestart_, &firmwaredownload::krestart_Action},
      {kreset_, &firmwaredownload::KReset_Action},
  };
  for (const auto& [button, action] : actions) {
    // The group shows what the action left, whether it went through or not.
    connect(button, &QPushButton::clicked, this, [this, action = action] {
      guarded([this, action] { (firmware_.*action)(); })();
      showfirmware();
    });
  }
  showfirmware();
}

void prefw::showpage(int index) {
  for (int p = 0; p < 2; ++p) pages_[p]->setVisible(p == index);
}

void prefw::Event_Open() {
  keyboard_->setEnabled(false);
  jog_->setEnabled(false);
  jog_->setChecked(settings_.getbool("jog"));
  Setkeyboard(settings_.getint("keyboard"));
  jog_->setEnabled(true);
  keyboard_->setEnabled(true);
  placebeside();
  chooser_.Event_Open();
}

std::vector<screenrect> prefw::besidewindows() const {
  std::vector<screenrect> windows;
  const auto add = [&windows](const QWidget& w) {
    const QRect f = w.frameGeometry();
    windows.push_back({f.x(), f.y(), f.width(), f.height()});
  };
  add(beside_);
  for (const QWidget* w : alsobeside) {
    if (w && w->isVisible()) add(*w);
  }
  return windows;
}

// Right of the main window (and of the setup window while it shows), else
// left of them where the screen (a small laptop's) has no room on the right;
// with no room beside them at all, as little off the right as keeps it whole.
void prefw::placebeside() {
  const QRect frame = frameGeometry();
  const screenrect placed = besideall({x(), y(), frame.width(), frame.height()}, besidewindows(),
                                      screens_.usablearea(beside_.x(), beside_.y()));
  move(placed.left, placed.top);
}

// Where the user left the window is kept unless it now covers a window it
// opens beside (a larger model, the setup window) or lies partly off the screen.
void prefw::keepclear() {
  if (!screens_.canplace()) return;
  const QRect f = frameGeometry();
  const screenrect now{f.x(), f.y(), f.width(), f.height()};
  const std::vector<screenrect> windows = besidewindows();
  const bool covers = std::any_of(windows.begin(), windows.end(),
                                  [&](const screenrect& w) { return overlaps(now, w); });
  if (covers || !inside(now, screens_.usablearea(f.x(), f.y()))) placebeside();
}

// Where the compositor places every window, this one opens over the main
// window as its dialog rather than wherever the compositor likes.
void prefw::showEvent(QShowEvent* event) {
  QWindow* own = windowHandle();
  if (!screens_.canplace() && own && !own->transientParent()) {
    own->setTransientParent(beside_.window()->windowHandle());
  }
  QWidget::showEvent(event);
  keepclear();
  // The window system's own showings (a desktop switch, an unhidden
  // application) are not the user's; only the program's ask for anything.
  if (!event->spontaneous() && shown) eventguard([this] { shown(); });
}

void prefw::vlabel1_Open() {
  vlabel1_->setText(QString("Version%1.%2 build %3")
                        .arg(KX90_VERSION_MAJOR)
                        .arg(KX90_VERSION_MINOR)
                        .arg(KX90_VERSION_BUILD));
}

// A number outside the five models (none stored yet, or a damaged setting)
// selects no button.
void prefw::Setkeyboard(int n) {
  if (n < 0 || n >= kModels) return;
  if (rb1_[n]->isChecked()) return;
  if (keyboard_->isEnabled()) boxes_.alert("Keyboard Change - Reload Keyboard");
  rb1_[n]->setChecked(true);  // runs rb1_Action, as a click would
}

void prefw::rb1_Action(int i) {
  if (setkbd_) setkbd_(i);
  if (isVisible()) keepclear();
  settings_.putint("keyboard", i);
  Setkeyboard(i);
}

void prefw::jog_Action() {
  settings_.putbool("jog", jog_->isChecked());
  if (setkbd_) setkbd_(settings_.getint("keyboard"));
  if (isVisible()) keepclear();
}

void prefw::BevelButton1_Action() {
  if (loadkbdfile) loadkbdfile();
}

void prefw::kenabsw_Action() {
  const bool entered = firmware_.kenabsw_Action();
  showfirmware();
  if (!entered) return;
  show();
  kfile_->setFocus();
}

void prefw::rxdatarq() {
  firmware_.rxdatarq();
  showfirmware();
}

void prefw::Downdone() {
  firmware_.Downdone();
  showfirmware();
}

void prefw::firmwaretick() {
  firmware_.tick();
  if (!(firmware_.controls() == shown_)) showfirmware();
}

void prefw::showfirmware() {
  const firmwarecontrols& c = firmware_.controls();
  // Shown after every chunk: what only a stall changes is set only then.
  if (c.stalled != shown_.stalled) showstall(c.stalled);
  shown_ = c;
  kenabsw_->setEnabled(c.kenabsw);
  kfile_->setEnabled(c.kfile);
  kstart_->setEnabled(c.kstart);
  krestart_->setEnabled(c.krestart);
  kreset_->setEnabled(c.KReset);
  pbar_->setMaximum(c.pbarmaximum);
  pbar_->setValue(c.pbarvalue);
  pbar_->setVisible(c.pbarvisible);
  lfinished_->setVisible(c.lfinished);
  if (c.Desc != descshown_) {
    descshown_ = c.Desc;
    desc_->clear();
    for (const auto& row : descshown_) desc_->addItem(QString::fromStdString(row));
  }
}

// A keyboard that stopped asking leaves the bar where it was; it says so.
void prefw::showstall(bool stalled) {
  pbar_->setFormat(stalled ? "Stopped at %p% \u2014 Reset starts over" : "%p%");
  pbar_->setToolTip(stalled ? "The keyboard stopped asking for the firmware's next bytes. Press "
                              "Reset, then Enable, File and Start to send it again."
                            : QString());
}

void prefw::portchanged() {
  pcbrev_->setText(kPcbrev);
  corerev_->setText(kCorerev);
  mainrev_->setText(kMainrev);
  firmware_.portchanged();
  showfirmware();
}

void prefw::fillchooser() {
  const QSignalBlocker quiet(ports_);
  ports_->clear();
  const int rows = static_cast<int>(chooser_.rows().size());
  for (int r = 0; r < rows; ++r) ports_->addItem(QString::fromStdString(chooser_.label(r)));
  ports_->setCurrentIndex(chooser_.selected());
  // Descriptions are longer than the list is wide; the open list shows them whole.
  ports_->view()->setMinimumWidth(ports_->view()->sizeHintForColumn(0) + 8);
}

// The list opens once the window is on the screen, and not while the
// platform knows no pointer or keyboard: some cannot open a pop-up without
// one. The box is there to click.
//
// Where the compositor places every window (Wayland), a list attached to its
// box must be a pop-up of the window, and the compositor grants one only in
// answer to the user's own click or key: a list opened unasked becomes a
// window of its own, put wherever the compositor likes (and with no input
// device at all, Qt 6.4 crashes opening it). There the box takes the focus
// instead, so the user's click, Space or Alt+Down opens the list on it.
void prefw::openchooser() {
  show();
  if (!screens_.canplace()) {
    ports_->setFocus(Qt::OtherFocusReason);
    return;
  }
  chooserwait_ = 0;
  openchooserwhenshown();
}

void prefw::openchooserwhenshown() {
  QTimer::singleShot(chooserwait_ == 0 ? 0 : 20, ports_, guarded([this] {
                       if (!isVisible()) return;
                       const QWindow* own = windowHandle();
                       if ((!own || own->isExposed()) && !QInputDevice::devices().isEmpty()) {
                         ports_->showPopup();
                       } else if (++chooserwait_ < kChooserWaits) {
                         openchooserwhenshown();
                       }
                     }));
}

}  // namespace kx90
