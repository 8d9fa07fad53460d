// Wiring, start-up order and the menu bar.
#include "shell/app.h"

#include <QAction>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>
#include <chrono>

#include "keys/keybackup.h"
#include "keys/keyfile.h"
#include "keys/kxdialogs.h"
#include "platform/clock.h"
#include "platform/eventguard.h"
#include "shell/accessfactory.h"
#include "shell/menukeys.h"

namespace kx90 {

namespace {

// The Edit menu works on whichever text field has the focus; widgets
// without such an operation simply ignore it.
void editfocused(const char* operation) {
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return;
  const QMetaObject* meta = focus->metaObject();
  if (meta->indexOfMethod(
          QMetaObject::normalizedSignature((std::string(operation) + "()").c_str())) >= 0) {
    QMetaObject::invokeMethod(focus, operation);
  }
}

}  // namespace

app::app(kxapp& application, std::filesystem::path settingsfolder,
         std::vector<std::string> extraports, appplatform platform)
    : application_(application),
      settings_(std::move(settingsfolder)),
      boxes_(platform.boxes ? *platform.boxes : qtboxes_),
      dialogs_(platform.dialogs ? *platform.dialogs : qtdialogs_),
      screens_(platform.screenset ? *platform.screenset : qtscreens_),
      serial_(std::move(extraports), [this] { return settings_.getint("keyboard"); }),
      q9serial1_(serial_, settings_, boxes_),
      health_(steadyms),
      sr_(q9serial1_),
      chooser_(serial_, settings_, q9serial1_),
      programfolder_(std::move(platform.programfolder)),
      backupfolder_(std::move(platform.backupfolder)) {
  installaccessibles();
  application_.setmessageboxes(&boxes_);
  // A burst of changes (a key table read, a key file loaded) costs one write of the settings,
  // made on a thread of its own: a slow disk must not stop the timer that paces the keyboard.
  const auto flush = [this] { settings_.flush(); };
  settings_.setflushsoon([this, flush] { QTimer::singleShot(0, &settingsflush_, flush); });
  settings_.writeinbackground([this] {
    QMetaObject::invokeMethod(
        &settingsflush_, [this] { settings_.collect(); }, Qt::QueuedConnection);
  });
  QObject::connect(&application_, &QCoreApplication::aboutToQuit, &settingsflush_,
                   guarded([this] { settings_.sync(); }));
  // The link's health hears first on both roads.
  health_.follow(sr_.road(), q9serial1_.arrivals);
}

app::~app() = default;

// Start-up runs before the event loop, where the application's handler does
// not reach; each step is guarded as an event handler is, so a bad
// definitions file or setting ends that step only, is reported once the
// loop runs, and the program goes on.
void app::start() {
  eventguard([this] { settings_.initconfig("KX-90"); });
  // The macro editor exists before the definitions file is read: its macro
  // lines go straight into the editor's list.
  macrow_ = std::make_unique<macrow>(settings_, screens_);
  configw_ = std::make_unique<Configw>(sr_, settings_, boxes_, screens_, *macrow_);
  if (!programfolder_.empty()) configw_->programfolder = programfolder_;
  eventguard([this] { configw_->load(); });
  eventguard([this] { macrow_->Setgroup(); });
  main_ = std::make_unique<main>(sr_, settings_, boxes_, &screens_);
  keyactions_ = std::make_unique<keyactions>(*main_, *macrow_);
  main_->setkeyowner(keyactions_.get());
  main_->setmacros(*macrow_);
  buildmenus(*main_->menuBar());
  wirecontroller();
  eventguard([this] { main_->openkeys(); });
  main_->show();
  Event_Open();
}

// The main window's open handler.
void app::Event_Open() {
  eventguard([this] {
    configw_->show();
    configw_->hide();
  });
  q9serial1_.init();
  q9view_ = std::make_unique<q9view>(sr_, settings_);
  q9view_->setsaving(dialogs_, boxes_, [this] { return q9serial1_.portname; });
  q9view_->show();
  q9view_->hide();
  eventguard([this] { configw_->init(); });
  eventguard([this] { main_->Setkbd(settings_.getint("keyboard")); });
  prefw_ = std::make_unique<prefw>(
      *main_, [this](int model) { main_->Setkbd(model); }, chooser_, settings_, boxes_, dialogs_,
      sr_, q9serial1_, screens_);
  prefw_->loadkbdfile = [this] { FileLoad_Action(); };
  prefw_->alsobeside = {configw_.get()};
  prefw_->firmware().trafficshown = [this] { return q9view_->isVisible(); };
  prefw_->firmware().keepkeys = [this] { return keepkeys(); };
  followrevisions();
  router_ = std::make_unique<router>(*main_, *prefw_);
  dispatcher_ = std::make_unique<dispatcher>(sr_, *router_, q9serial1_.arrivals);
  q9view_->follow(sr_.road(), q9serial1_.arrivals);
  q9view_->followlink(q9serial1_);
  // The status line is up before the saved port is opened, so that a port
  // that will not open is named while its box is shown.
  watchlink();
  eventguard([this] { prefw_->Event_Open(); });
  main_->controller().Readconfig();
  eventguard([this] { firststart(); });
}

// What the panel's controller asks of the windows around the panel, and
// where it tells what became of a transfer; the read after a port opens.
void app::wirecontroller() {
  panelcontroller& c = main_->controller();
  c.linkopen = [this] { return q9serial1_.serialopen; };
  c.tell = [this](const std::string& text) { health_.transfernote(text); };
  configw_->tell = c.tell;
  c.testf = [this] { return prefw_ && prefw_->testf(); };
  c.setupvisible = [this] { return configw_->fvisible; };
  c.Menuwrite = [this] { configw_->Menuwrite(); };
  newname_ = q9serial1_.newname.listen([this](const std::string&) {
    main_->controller().Readkeysonconnect();
    keyboardchanged();
  });
}

// The revisions shown are those of the keyboard that answers now: asked for
// whenever the preferences come on screen (the menu, the first start, the
// download's "Enable"), and again when a keyboard starts answering while
// they are shown, as after another port was chosen.
void app::followrevisions() {
  prefw_->shown = [this] { main_->controller().Readrevisions(); };
  QObject::connect(&main_->Timer1(), &QTimer::timeout, prefw_.get(), guarded([this] {
    const bool answering = health_.state() == linkhealth::keyboard::answering;
    if (answering && !answering_ && prefw_->isVisible()) main_->controller().Readrevisions();
    answering_ = answering;
  }));
}

void app::keyboardchanged() {
  answering_ = false;
  if (prefw_) prefw_->portchanged();
}

// The status line and the search for a lost port.
void app::watchlink() {
  linkwatch_ = std::make_unique<linkwatch>(health_, q9serial1_, chooser_, *main_);
  // The download keeps its own time on the panel's ticks rather than on a
  // timer of its own, which would wake the program once more each time.
  QObject::connect(&main_->Timer1(), &QTimer::timeout, prefw_.get(), guarded([this] {
    prefw_->firmwaretick();
    health_.firmwarenote(prefw_->firmware().statustext());
  }));
}

// Where a new user begins: the port chooser, open.
void app::firststart() {
  if (chooser_.neverchosen()) prefw_->openchooser();
}

void app::ViewPrefw_Action() {
  if (prefw_->isVisible()) {
    prefw_->hide();
    return;
  }
  bringforward(*prefw_);  // which asks for the revisions
}

void app::ViewSetupMenu_Action() {
  configw_->Togvisible();
  if (configw_->fvisible) bringforward(*configw_);
  if (prefw_->isVisible()) prefw_->keepclear();
  main_->controller().Readconfig();
}

// Before a firmware download, which may clear the keyboard's key table: the
// panel's table as a key file, where the user's data is kept.
firmwaredownload::keptcopy app::keepkeys() {
  std::filesystem::path folder = backupfolder_;
  if (folder.empty()) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) return {.ok = false, .where = "no folder for the user's data"};
    folder = std::filesystem::path(data.toStdString()) / "KX-90" / "backups";
  }
  const auto tag = [this](int i) {
    const macrok* key = main_->macrokey(i);
    return key ? key->tag : int32_t{-2};  // as a key whose code was never set
  };
  // Every key the panel reads and writes, also where a file of the model
  // would name fewer (or no model is chosen yet).
  const int32_t model = settings_.getint("keyboard");
  const int last = std::max(keyfile::lastkey(model), main_->controller().kmax);
  const auto kept = keybackup::keep(folder, keyfile::keylines(tag, model, last),
                                    std::chrono::system_clock::now());
  if (!kept.ok) return {.ok = false, .where = kept.reason};
  return {.ok = true, .where = keybackup::shown(kept.file, QDir::homePath().toStdString())};
}

void app::ViewQ9View_Action() {
  bringforward(*q9view_);
}

bool app::FileSaveAs_Action() {
  const auto file = cbsr::saveaskxfile(dialogs_, settings_);
  if (!file) return true;
  const auto tag = [this](int i) { return main_->macrokey(i)->tag; };
  return keyfile::save(*file, tag, settings_.getint("keyboard"), boxes_);
}

// Loading touches only the panel and the settings; nothing goes to the
// keyboard until "Write All Keys".
bool app::FileLoad_Action() {
  const auto file = cbsr::openkxfile(dialogs_, settings_);
  if (!file) return true;
  struct panelkeys : keyfile::keysink {
    app& a;
    bool keys = false;
    explicit panelkeys(app& owner) : a(owner) {}
    void settag(int key, int32_t code) override {
      if (auto* k = a.main_->macrokey(key)) k->settag(code);
      keys = true;
    }
    void Setkeyboard(int32_t model) override { a.prefw_->Setkeyboard(model); }
  } sink(*this);
  keyfile::load(*file, sink);
  // A key read under way (a new model's layout starts one, a write reads
  // its keys back) replaces the loaded codes as its replies come; otherwise
  // the keyboard lacks them.
  panelcontroller& c = main_->controller();
  if (sink.keys && !c.readingkeys()) {
    c.keysunwritten = true;
    c.keysedited = false;
  }
  return true;
}

void app::buildmenus(QMenuBar& bar) {
  QMenu* file = bar.addMenu("&File");
  file->addAction("&Quit", QKeySequence("Ctrl+Q"), guarded([] { QApplication::quit(); }));
  file->addAction("Load", guarded([this] { FileLoad_Action(); }));
  file->addAction("Save As", guarded([this] { FileSaveAs_Action(); }));
  file->addAction("Save");  // does nothing

  QMenu* edit = bar.addMenu("&Edit");
  edit->addAction("&Undo", QKeySequence("Ctrl+Z"), guarded([] { editfocused("undo"); }));
  edit->addSeparator();
  edit->addAction("Cu&t", QKeySequence("Ctrl+X"), guarded([] { editfocused("cut"); }));
  edit->addAction("&Copy", QKeySequence("Ctrl+C"), guarded([] { editfocused("copy"); }));
  edit->addAction("&Paste", QKeySequence("Ctrl+V"), guarded([] { editfocused("paste"); }));
  edit->addAction("&Delete", guarded([] { editfocused("del"); }));
  edit->addSeparator();
  edit->addAction("Select &All", QKeySequence("Ctrl+A"), guarded([] { editfocused("selectAll"); }));

  QMenu* view = bar.addMenu("View");
  accessletter(bar, *view, Qt::Key_V);
  view->addAction("Preferences", guarded([this] { ViewPrefw_Action(); }));
  view->addAction("Setup Menu", guarded([this] { ViewSetupMenu_Action(); }));
  view->addAction("Q9 View", guarded([this] { ViewQ9View_Action(); }));

  QMenu* keys = bar.addMenu("Read/Write Keys");
  accessletter(bar, *keys, Qt::Key_R);
  keys->addAction("Unlock Key Macros", guarded([this] { main_->controller().lockmacros(false); }));
  keys->addAction("Write All Keys", guarded([this] { main_->controller().Writekeys(); }));
  keys->addAction("Read All Keys", guarded([this] { main_->Readkeys(); }));
  keys->addAction("Lock Key Macros", guarded([this] { main_->controller().lockmacros(true); }));
}

}  // namespace kx90
