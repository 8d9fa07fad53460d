// The application's objects and how they are wired: the only place that
// knows the start-up order and what each menu command does.
#pragma once

#include <QMenuBar>
#include <filesystem>
#include <functional>
#include <memory>

#include "keys/macrow.h"
#include "link/linkhealth.h"
#include "link/parseq9.h"
#include "link/portselect.h"
#include "link/q9serial.h"
#include "link/q9sr.h"
#include "panel/main.h"
#include "platform/qtfiledialogs.h"
#include "platform/qtmessageboxes.h"
#include "platform/qtscreens.h"
#include "platform/qtserialservice.h"
#include "prefs/prefw.h"
#include "settings/config.h"
#include "setup/configw.h"
#include "shell/kxapp.h"
#include "shell/linkwatch.h"
#include "shell/router.h"
#include "traffic/q9view.h"

namespace kx90 {

// Stand-ins for the desktop seams; a null member keeps the real one (tests).
struct appplatform {
  messageboxes* boxes = nullptr;
  filedialogs* dialogs = nullptr;
  kx90::screens* screenset = nullptr;
  // Where the definitions file is looked up; empty: beside the program.
  std::filesystem::path programfolder{};
  // Where copies of the key table go before a firmware download; empty: the
  // user's data folder.
  std::filesystem::path backupfolder{};
};

class app {
 public:
  // extraports: serial device paths to list beside the system's (tests).
  app(kxapp& application, std::filesystem::path settingsfolder,
      std::vector<std::string> extraports = {}, appplatform platform = {});
  ~app();
  app(const app&) = delete;
  app& operator=(const app&) = delete;
  void start();

  main& mainwindow() { return *main_; }
  prefw& preferences() { return *prefw_; }
  Configw& setup() { return *configw_; }
  macrow& macroeditor() { return *macrow_; }
  q9view& trafficview() { return *q9view_; }
  q9sr& protocol() { return sr_; }
  linkhealth& health() { return health_; }
  linkwatch& watch() { return *linkwatch_; }
  config& settings() { return settings_; }

  // Menu handlers.
  void ViewPrefw_Action();
  void ViewSetupMenu_Action();
  void ViewQ9View_Action();
  // Writes the key table to a chosen key file; false when it could not be written.
  bool FileSaveAs_Action();
  bool FileLoad_Action();

 private:
  void buildmenus(QMenuBar& bar);
  void Event_Open();
  void wirecontroller();
  void watchlink();
  void firststart();
  void followrevisions();
  void keyboardchanged();
  firmwaredownload::keptcopy keepkeys();

  kxapp& application_;
  // Carries the settings' flushes and their writer's news to the event thread. It outlives the
  // settings, whose writer may still send news while they write what is left; undelivered, that
  // goes with it.
  QObject settingsflush_;
  config settings_;
  qtmessageboxes qtboxes_;
  qtfiledialogs qtdialogs_;
  qtscreens qtscreens_;
  messageboxes& boxes_;
  filedialogs& dialogs_;
  screens& screens_;
  qtserialservice serial_;
  q9serial q9serial1_;
  linkhealth health_;
  q9sr sr_;
  portselect chooser_;
  // What the panel's keys do; it outlives the panel, whose keys ask it.
  std::unique_ptr<keyactions> keyactions_;
  std::unique_ptr<Configw> configw_;
  std::unique_ptr<macrow> macrow_;
  std::unique_ptr<main> main_;
  std::unique_ptr<q9view> q9view_;
  std::unique_ptr<prefw> prefw_;
  std::unique_ptr<router> router_;
  std::unique_ptr<dispatcher> dispatcher_;
  std::unique_ptr<linkwatch> linkwatch_;
  fanout<std::string>::subscription newname_;
  std::filesystem::path programfolder_;
  std::filesystem::path backupfolder_;
  // Whether the keyboard answered at the panel's last tick.
  bool answering_ = false;
};

}  // namespace kx90
