// The preferences window: the serial port, the keyboard model, the jog
// option, the switch that stops idle polling, the keyboard's revisions, the
// program's version and the firmware download.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QWidget>
#include <array>
#include <functional>

#include "link/portselect.h"
#include "link/q9serial.h"
#include "link/q9sr.h"
#include "platform/filedialogs.h"
#include "platform/messageboxes.h"
#include "platform/screens.h"
#include "prefs/firmware.h"
#include "settings/config.h"

namespace kx90 {

class prefw : public QWidget {
 public:
  static constexpr int kModels = 5;

  // beside: the window this one opens beside; setkbd lays the panel out for
  // a model.
  prefw(QWidget& beside, std::function<void(int)> setkbd, portselect& chooser, config& settings,
        messageboxes& boxes, filedialogs& dialogs, q9sr& sr, const q9serial& link,
        const screens& screenset, QWidget* parent = nullptr);

  // Runs once, when the window is created at start-up.
  void Event_Open();
  void Setkeyboard(int n);
  bool testf() const { return testf_->isChecked(); }
  // Shows the window with the port chooser's list open (where the platform
  // can open it unasked; else with the focus on the chooser).
  void openchooser();
  // Moves the window off a window it opens beside that it now covers.
  void keepclear();

  // The keyboard's chunk request, and the end of the firmware file.
  void rxdatarq();
  void Downdone();
  // On each of the panel's ticks: the download's own clock and the frame
  // that left the deferred queue may have changed what the group shows.
  void firmwaretick();

  // The main window's key-file loading, run by "Load kbd file".
  std::function<void()> loadkbdfile;
  // Each time the window comes on screen, whoever showed it.
  std::function<void()> shown;
  // Another port was chosen: the revisions and an earlier download's
  // "Finished" belong to the keyboard that was there.
  void portchanged();
  // Windows besides the main one that this one keeps clear of while they show.
  std::vector<const QWidget*> alsobeside;

  QLabel* pcbrev() const { return pcbrev_; }
  QLabel* corerev() const { return corerev_; }
  QLabel* mainrev() const { return mainrev_; }
  QComboBox* portselect1() const { return ports_; }
  QRadioButton* rb1(int i) const { return i >= 0 && i < kModels ? rb1_[i] : nullptr; }
  QCheckBox* jog() const { return jog_; }
  QCheckBox* testfbox() const { return testf_; }
  QGroupBox* keyboard() const { return keyboard_; }
  QTabBar* fjog() const { return fjog_; }
  QLabel* vlabel1() const { return vlabel1_; }
  QPushButton* BevelButton1() const { return bevelbutton1_; }
  QPushButton* kenabsw() const { return kenabsw_; }
  QPushButton* kfile() const { return kfile_; }
  QPushButton* kstart() const { return kstart_; }
  QPushButton* krestart() const { return krestart_; }
  QPushButton* KReset() const { return kreset_; }
  QListWidget* Desc() const { return desc_; }
  QProgressBar* pbar() const { return pbar_; }
  QLabel* lfinished() const { return lfinished_; }
  firmwaredownload& firmware() { return firmware_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildfirsttab(QWidget* tab);
  void buildsecondtab(QWidget* tab);
  void builddownload(QWidget* tab);
  void showpage(int index);
  void fillchooser();
  void vlabel1_Open();
  void rb1_Action(int i);
  void jog_Action();
  void BevelButton1_Action();
  void kenabsw_Action();
  void showfirmware();
  void showstall(bool stalled);
  void placebeside();
  void openchooserwhenshown();
  std::vector<screenrect> besidewindows() const;

  QWidget& beside_;
  std::function<void(int)> setkbd_;
  portselect& chooser_;
  config& settings_;
  messageboxes& boxes_;
  const screens& screens_;
  firmwaredownload firmware_;
  QTabBar* fjog_;
  std::array<QWidget*, 2> pages_{};
  QGroupBox* keyboard_ = nullptr;
  std::array<QRadioButton*, kModels> rb1_{};
  QCheckBox* jog_ = nullptr;
  QComboBox* ports_ = nullptr;
  QLabel* pcbrev_ = nullptr;
  QLabel* corerev_ = nullptr;
  QLabel* mainrev_ = nullptr;
  QPushButton* bevelbutton1_ = nullptr;
  QListWidget* lb1_ = nullptr;
  QCheckBox* testf_ = nullptr;
  QLabel* vlabel1_ = nullptr;
  QPushButton* kenabsw_ = nullptr;
  QPushButton* kfile_ = nullptr;
  QPushButton* kstart_ = nullptr;
  QPushButton* krestart_ = nullptr;
  QPushButton* kreset_ = nullptr;
  QListWidget* desc_ = nullptr;
  QProgressBar* pbar_ = nullptr;
  QLabel* lfinished_ = nullptr;
  std::vector<std::string> descshown_;
  firmwarecontrols shown_;
  // Checks, 20 ms apart, for the window to be on the screen and an input
  // device known before the port list opens; after two seconds it stays shut.
  static constexpr int kChooserWaits = 100;
  int chooserwait_ = 0;
  fanout<portselect::change>::subscription chooserchanged_;
};

}  // namespace kx90
