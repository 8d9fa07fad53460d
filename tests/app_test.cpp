// Start-up and the menu commands of the whole application, without a port.
#include "shell/app.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>
#include <fstream>

#include "support/fakes.h"
#include "support/platformfakes.h"
#include "support/qtwait.h"

namespace kx90 {
namespace {

struct AppTest : ::testing::Test {
  testing::tempfolder folder;
  std::unique_ptr<app> program;

  void start(const std::string& ini = {}) {
    if (!ini.empty()) std::ofstream(folder.path() / "KX-90.ini") << ini;
    program =
        std::make_unique<app>(*static_cast<kxapp*>(QCoreApplication::instance()), folder.path());
    program->start();
  }
};

// Start-up runs before the event loop; an offset beyond the unit's block in
// the definitions file is reported there as anywhere else, and the program
// comes up whole.
TEST(AppStartUp, ABadDefinitionsFileIsReportedAndTheProgramRuns) {
  testing::tempfolder folder;
  std::ofstream(folder.path() / "kx90.cbf") << "[UNIT]\n70\tA\t0\tx\ty\n71\tB\t0\tx\n"
                                               "72\tC\t0\tx\n73\tD\t0\tx\n74\tE\t0\tx\n[END]\n";
  std::ofstream(folder.path() / "KX-90.ini") << "serport0\nnone\n";  // not a first start
  testing::recordingboxes boxes;
  auto program = std::make_unique<app>(
      *static_cast<kxapp*>(QCoreApplication::instance()), folder.path(), std::vector<std::string>{},
      appplatform{.boxes = &boxes, .programfolder = folder.path()});
  program->start();
  EXPECT_TRUE(program->mainwindow().isVisible());
  EXPECT_EQ(program->mainwindow().controller().tmode, panelcontroller::kConfigBlock0);
  QCoreApplication::processEvents();  // the error is reported once the event loop runs
  EXPECT_EQ(boxes.texts, std::vector<std::string>{kxapp::kOutOfBounds});
  program->ViewPrefw_Action();
  EXPECT_TRUE(program->preferences().isVisible());
}

TEST_F(AppTest, WithoutASettingsFileThePanelIsAsCreated) {
  start();
  auto& m = program->mainwindow();
  EXPECT_EQ(m.windowTitle(), "KX-90USB ");
  EXPECT_EQ(m.panel()->width(), 740);
  EXPECT_EQ(m.Line1(0)->text(), " The Dis");
  EXPECT_EQ(m.macrokey(0)->tag, 0);
  EXPECT_FALSE(program->setup().isVisible());
  EXPECT_FALSE(program->trafficview().isVisible());
  // No port was ever chosen: the preferences show where to begin, the port
  // chooser open with the simulated keyboard among its rows.
  EXPECT_TRUE(program->preferences().isVisible());
  QComboBox* ports = program->preferences().portselect1();
  EXPECT_TRUE(testing::waitfor([&] { return ports->view()->isVisible(); }));
  EXPECT_GE(ports->findText("Simulated keyboard"), 0);
  EXPECT_TRUE(m.isdimmed());
  EXPECT_EQ(program->watch().line().text(), "No port  |  Not connected");
  // The start-up configuration read replaced the key read.
  EXPECT_EQ(m.controller().tmode, panelcontroller::kConfigBlock0);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(program->preferences().rb1(i)->isChecked());
}

// The menus are installed after the window is built; the panel below them
// must still get its full height, jog wheel and bottom key row included,
// whether or not a model is applied at start-up.
TEST_F(AppTest, TheWindowHoldsTheWholePanelBelowTheMenuBarFromTheStart) {
  for (const std::string ini : {"", "keyboard\n7\n", "keyboard\n-1\n", "keyboard\n0\n"}) {
    SCOPED_TRACE(ini);
    start(ini);
    auto& m = program->mainwindow();
    const int bar = m.menuBar()->height();
    ASSERT_GT(bar, 0);
    EXPECT_EQ(m.size(), QSize(740, bar + 425));
    EXPECT_EQ(QRect(m.panel()->mapTo(&m, QPoint()), m.panel()->size()), QRect(0, bar, 740, 425));
    ASSERT_NE(m.windowHandle(), nullptr);
    EXPECT_EQ(m.windowHandle()->size(), QSize(740, bar + 425));
    const QImage shot = m.grab().toImage();
    // Inside the jog wheel just above its bottom edge (215 + 200).
    EXPECT_EQ(shot.pixel(625, bar + 410) & 0xFFFFFF, 0xFFFFFFu);
    // Close and minimise, no maximise.
    const Qt::WindowFlags flags = m.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    program.reset();
  }
}

TEST_F(AppTest, StoredModelAndKeyCodesAreRestored) {
  start("keyboard\n3\njog\ntrue\nmacrokey5\n42\nnumbk2\n7\n");
  auto& m = program->mainwindow();
  EXPECT_EQ(m.windowTitle(), "HBW-VS");
  EXPECT_EQ(m.macrokey(5)->tag, 42);
  EXPECT_EQ(m.numbk(2)->tag, 7);
  EXPECT_TRUE(program->preferences().rb1(3)->isChecked());
  EXPECT_TRUE(program->preferences().jog()->isChecked());
  EXPECT_FALSE(m.jogwheel()->isHidden());
}

// The status line sits beside the menus: every model's window keeps its
// height, and a text too long for the room is cut short, whole in its tip.
TEST_F(AppTest, TheStatusLineCostsTheWindowNoHeight) {
  for (int model = 0; model < 5; ++model) {
    start("serport0\nnone\nkeyboard\n" + std::to_string(model) + "\n");
    auto& m = program->mainwindow();
    QMenuBar* bar = m.menuBar();
    statusline& line = program->watch().line();
    EXPECT_EQ(bar->cornerWidget(Qt::TopRightCorner), &line);
    const int withline = bar->sizeHint().height();
    line.hide();
    EXPECT_EQ(bar->sizeHint().height(), withline) << model;
    line.show();
    EXPECT_EQ(m.height(), m.panel()->height() + withline) << model;
  }
  statusline& line = program->watch().line();
  const std::string text = "ttyUSB0 \u00B7 38400 8O2  |  No answer  |  Reading configuration 9/16";
  line.settext(text);
  line.resize(line.fontMetrics().horizontalAdvance(line.text()) / 2, line.height());
  EXPECT_TRUE(line.shown().endsWith(QChar(0x2026))) << line.shown().toStdString();
  EXPECT_EQ(line.toolTip().toStdString(), text);
}

TEST_F(AppTest, ViewMenuCommands) {
  start("serport0\nnone\n");
  EXPECT_FALSE(program->preferences().isVisible());
  auto& c = program->mainwindow().controller();
  c.tmode = panelcontroller::kIdle;  // the start-up configuration read is over
  program->ViewPrefw_Action();
  EXPECT_TRUE(program->preferences().isVisible());
  EXPECT_EQ(c.tmode, panelcontroller::kRevisions);
  c.tmode = panelcontroller::kIdle;
  program->ViewPrefw_Action();
  EXPECT_FALSE(program->preferences().isVisible());
  EXPECT_EQ(c.tmode, panelcontroller::kIdle);

  for (bool shown : {true, false}) {
    c.tmode = panelcontroller::kIdle;
    program->ViewSetupMenu_Action();
    EXPECT_EQ(program->setup().fvisible, shown);
    EXPECT_EQ(c.tmode, panelcontroller::kConfigBlock0);  // a read either way
  }
  program->ViewQ9View_Action();
  EXPECT_TRUE(program->trafficview().isVisible());
}

TEST_F(AppTest, ChoosingAModelInThePreferencesLaysOutAndStoresIt) {
  start();
  program->preferences().rb1(1)->click();
  EXPECT_EQ(program->mainwindow().windowTitle(), "MQ-90usb");
  // The settings are handed to their writer on the next turn and reach the file soon after.
  EXPECT_TRUE(testing::waitfor([&] { return !program->settings().pending(); }));
  std::ifstream ini(folder.path() / "KX-90.ini");
  std::string text((std::istreambuf_iterator<char>(ini)), {});
  EXPECT_NE(text.find("keyboard\n1\n"), std::string::npos);
}

}  // namespace
}  // namespace kx90

namespace kx90 {
namespace {

QAction* menuitem(QMenuBar* bar, const QString& text) {
  for (QAction* menu : bar->actions()) {
    for (QAction* item : menu->menu()->actions())
      if (item->text() == text) return item;
  }
  return nullptr;
}

TEST_F(AppTest, EditMenuWorksOnTheFocusedTextField) {
  start();
  QLineEdit field("macro text");
  field.show();
  QApplication::setActiveWindow(&field);
  field.setFocus();
  ASSERT_EQ(QApplication::focusWidget(), &field);
  QMenuBar* bar = program->mainwindow().menuBar();
  menuitem(bar, "Select &All")->trigger();
  EXPECT_EQ(field.selectedText(), "macro text");
  menuitem(bar, "Cu&t")->trigger();
  EXPECT_EQ(field.text(), "");
  menuitem(bar, "&Undo")->trigger();
  EXPECT_EQ(field.text(), "macro text");
  ASSERT_NE(menuitem(bar, "Save"), nullptr);
  menuitem(bar, "Save")->trigger();  // does nothing
}

}  // namespace
}  // namespace kx90

namespace kx90 {
namespace {

// The File menu's key-file commands, with scripted dialogs and recorded boxes.
struct AppFileTest : ::testing::Test {
  testing::tempfolder folder;
  testing::recordingboxes boxes;
  testing::scripteddialogs dialogs;
  testing::fixedscreens screens;
  std::unique_ptr<app> program;

  void start(const std::string& ini) {
    std::ofstream(folder.path() / "KX-90.ini") << ini;
    program = std::make_unique<app>(
        *static_cast<kxapp*>(QCoreApplication::instance()), folder.path(),
        std::vector<std::string>{},
        appplatform{.boxes = &boxes, .dialogs = &dialogs, .screenset = &screens});
    program->start();
  }
  std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST_F(AppFileTest, SaveAsWritesTheTableOfTheStoredModel) {
  start("keyboard\n4\nmacrokey0\n9\n");
  program->mainwindow().macrokey(0)->settag(-1);
  QAction* saveas = menuitem(program->mainwindow().menuBar(), "Save As");
  ASSERT_TRUE(saveas && saveas->isEnabled());
  dialogs.answers = {folder.path() / "keys"};
  saveas->trigger();
  EXPECT_EQ(contents(folder.path() / "keys.kxk"), "key\t0\t-1\nkbd\t4\n");
  ASSERT_EQ(dialogs.saved.size(), 1u);
  EXPECT_EQ(dialogs.saved[0].proposedname, "kx90.kxk");

  dialogs.answers = {std::nullopt};  // cancelled: nothing written, nothing shown
  EXPECT_TRUE(program->FileSaveAs_Action());
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);

  dialogs.answers = {folder.path() / "missing" / "keys.kxk"};
  EXPECT_FALSE(program->FileSaveAs_Action());
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "The key file \"" + (folder.path() / "missing/keys.kxk").string() +
                                "\" could not be saved: No such file or directory");
}

TEST_F(AppFileTest, LoadGivesTheKeysTheirCodesAndSwitchesTheModel) {
  start("keyboard\n0\n");
  auto& panel = program->mainwindow();
  std::ofstream(folder.path() / "same.kxk") << "KEY\t3\t17\r\nkey\t4\t-1\r\nkbd\t0\r\n";
  std::ofstream(folder.path() / "other.kxk") << "key\t5\t8\nkbd\t4\nkey\t45\t1\nkey\t6\t1\n";
  QAction* load = menuitem(panel.menuBar(), "Load");
  ASSERT_TRUE(load && load->isEnabled());

  dialogs.answers = {folder.path() / "same.kxk"};
  load->trigger();
  EXPECT_EQ(panel.macrokey(3)->tag, 17);
  EXPECT_EQ(panel.macrokey(4)->tag, -1);
  EXPECT_EQ(panel.macrokey(4)->caption, "Macro?");
  EXPECT_TRUE(boxes.texts.empty());  // the model was already chosen
  EXPECT_EQ(dialogs.opened.at(0).title, "Select a KX-90 file");
  EXPECT_TRUE(testing::waitfor([&] { return !program->settings().pending(); }));
  EXPECT_NE(contents(folder.path() / "KX-90.ini").find("macrokey3\n17\n"), std::string::npos);

  dialogs.answers = {folder.path() / "other.kxk"};
  EXPECT_TRUE(program->FileLoad_Action());
  EXPECT_EQ(panel.macrokey(5)->tag, 8);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Keyboard Change - Reload Keyboard"});
  EXPECT_TRUE(program->preferences().rb1(4)->isChecked());
  EXPECT_EQ(panel.windowTitle(), "MQ-ZN");
  EXPECT_NE(panel.macrokey(6)->tag, 1);  // key 45 ended the loading

  for (auto answer : std::vector<std::optional<std::filesystem::path>>{
           std::nullopt, folder.path() / "missing.kxk", folder.path()}) {
    dialogs.answers = {answer};
    program->FileLoad_Action();  // cancelled, missing or not a file: nothing changes
  }
  EXPECT_EQ(panel.macrokey(3)->tag, 17);
  EXPECT_EQ(boxes.texts.size(), 1u);
}

// However many keys a file gives their codes, the settings file is written once, handed to its
// writer on the next turn of the event loop; a change still pending is written on quitting and
// when the program ends.
TEST_F(AppFileTest, ALoadedKeyFileReachesTheSettingsFileInOneWrite) {
  start("keyboard\n1\n");
  QCoreApplication::processEvents();
  std::string table;
  for (int k = 0; k < 40; ++k)
    table += "key\t" + std::to_string(k) + "\t" + std::to_string(k + 1) + "\n";
  std::ofstream(folder.path() / "forty.kxk") << table << "kbd\t1\n";
  const auto stored = [&](int key) {
    config reread(folder.path());
    reread.initconfig("KX-90");
    return reread.getint0("macrokey" + std::to_string(key));
  };

  config& settings = program->settings();
  EXPECT_TRUE(testing::waitfor([&] { return !settings.pending(); }));  // the start's changes
  const int before = settings.rewrites();
  dialogs.answers = {folder.path() / "forty.kxk"};
  program->FileLoad_Action();
  EXPECT_EQ(settings.getint0("macrokey39"), 40);
  EXPECT_EQ(settings.rewrites(), before);
  EXPECT_EQ(stored(39), 0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(testing::waitfor([&] { return !settings.pending(); }));
  EXPECT_EQ(settings.rewrites(), before + 1);
  for (int k = 0; k < 40; ++k) EXPECT_EQ(stored(k), k + 1) << k;

  program->mainwindow().macrokey(0)->settag(77);
  QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
  EXPECT_EQ(stored(0), 77);
  program->mainwindow().macrokey(0)->settag(78);
  program.reset();
  EXPECT_EQ(stored(0), 78);
}

}  // namespace
}  // namespace kx90

namespace kx90 {
namespace {

// Every menu opens from the keyboard, its first item chosen, with its title
// as it reads; a window a menu shows is the one the keyboard then talks to.
TEST_F(AppTest, MenusOpenByAccessLettersAndTheirWindowsTakeTheFocus) {
  start("serport0\nnone\n");
  main& panel = program->mainwindow();
  panel.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
  QStringList titles;
  for (QAction* a : panel.menuBar()->actions()) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "View", "Read/Write Keys"}));

  struct Case {
    Qt::Key letter;
    QString title;
    QString first;
  };
  for (const Case& c : std::vector<Case>{{Qt::Key_F, "&File", "&Quit"},
                                         {Qt::Key_V, "View", "Preferences"},
                                         {Qt::Key_R, "Read/Write Keys", "Unlock Key Macros"}}) {
    SCOPED_TRACE(c.title.toStdString());
    QTest::keyClick(&panel, c.letter, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), c.title);
    if (c.letter != Qt::Key_F) {  // the toolkit's own letters choose nothing at first
      ASSERT_NE(menu->activeAction(), nullptr);
      EXPECT_EQ(menu->activeAction()->text(), c.first);
    }
    QTest::keyClick(menu, Qt::Key_Escape);
    QTest::keyClick(panel.menuBar(), Qt::Key_Escape);
  }

  const std::vector<std::pair<std::function<void()>, QWidget*>> shows = {
      {[&] { program->ViewPrefw_Action(); }, &program->preferences()},
      {[&] { program->ViewQ9View_Action(); }, &program->trafficview()},
      {[&] { program->ViewSetupMenu_Action(); }, &program->setup()},
  };
  for (const auto& [show, window] : shows) {
    SCOPED_TRACE(window->windowTitle().toStdString());
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
  }
}

}  // namespace
}  // namespace kx90
