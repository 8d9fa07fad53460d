// The preferences window beside a real main window: its opening, the model
// buttons, "JOG", "Test", the version, and the firmware group's controls.
#include "prefs/prefw.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDevice>
#include <QPointingDevice>
#include <QTest>
#include <QWindow>
#include <fstream>

#include "keys/keyfile.h"
#include "panel/main.h"
#include "support/fakes.h"
#include "support/platformfakes.h"

namespace kx90 {
namespace {

namespace fs = std::filesystem;
using testing::recordingboxes;

struct PrefwTest : ::testing::Test {
  testing::tempfolder folder;
  config settings{folder.path()};
  testing::fakeserial serial;
  recordingboxes boxes;
  testing::scripteddialogs dialogs;
  q9serial link{serial, settings, boxes};
  testing::recordingwriter writer;
  q9sr sr{writer};
  portselect chooser{serial, settings, link};
  testing::fixedscreens screens;
  std::unique_ptr<main> panel;
  std::unique_ptr<prefw> window;
  QPoint mainat{40, 60};

  // Starts as the program does: stored settings, the main window laid out
  // for the stored model, then the preferences window and its opening.
  void open(const std::string& ini = {}) {
    if (!ini.empty()) std::ofstream(folder.path() / "KX-90.ini") << ini;
    settings.initconfig("KX-90");
    panel = std::make_unique<main>(sr, settings, boxes);
    panel->openkeys();
    panel->move(mainat);
    panel->show();
    panel->Setkbd(settings.getint("keyboard"));
    window = std::make_unique<prefw>(
        *panel, [this](int model) { panel->Setkbd(model); }, chooser, settings, boxes, dialogs, sr,
        link, screens);
    window->Event_Open();
    // The "Test" box as the application hands it to the panel's controller.
    panel->controller().testf = [this] { return window->testf(); };
    panel->controller().tmode = panelcontroller::kIdle;
  }

  std::string stored(const std::string& key) { return settings.getstring(key); }
  int checkedmodel() const {
    for (int i = 0; i < prefw::kModels; ++i)
      if (window->rb1(i)->isChecked()) return i;
    return -1;
  }
  std::vector<std::string> sent() {
    auto frames = std::move(writer.frames);
    writer.frames.clear();
    return frames;
  }
};

TEST_F(PrefwTest, OpeningSelectsTheStoredModelQuietlyAndSitsBesideTheMainWindow) {
  open("keyboard\n2\njog\ntrue\n");
  EXPECT_EQ(checkedmodel(), 2);
  EXPECT_EQ(window->rb1(2)->text(), "KXVS");
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_TRUE(window->jog()->isChecked());
  EXPECT_TRUE(window->jog()->isEnabled());
  EXPECT_TRUE(window->keyboard()->isEnabled());
  EXPECT_EQ(panel->windowTitle(), "KX-VS");
  EXPECT_EQ(window->pos(), QPoint(panel->x() + panel->frameGeometry().width(), panel->y()));
  EXPECT_EQ(window->windowTitle(), "Preferences");
  EXPECT_EQ(window->size(), QSize(351, 472));
  EXPECT_FALSE(window->isVisible());
}

// On a laptop the window goes where it covers nothing: beside the main
// window on the right, else on its left; where neither side has room it
// moves only as far as keeps it whole on the screen.
TEST(PrefwPlacement, OnASmallScreenTheWindowCoversTheMainWindowOnlyWhereNothingElseFits) {
  enum side { right, left, keptonscreen };
  struct row {
    QPoint mainat;
    side want;
  };
  const row rows[] = {
      {{0, 24}, right},
      {{700, 400}, left},  // no room on the right or below: raised too
      {{300, 24}, keptonscreen},
  };
  struct fresh : PrefwTest {
    void TestBody() override {}
  };
  for (const auto& r : rows) {
    fresh t;
    t.screens.area = {0, 24, 1366, 744};
    t.mainat = r.mainat;
    t.open();
    const QRect main = t.panel->frameGeometry();
    const QSize own = t.window->frameGeometry().size();
    const int bottom = std::min(main.y(), 24 + 744 - own.height());
    const QPoint want = r.want == right  ? QPoint(main.x() + main.width(), main.y())
                        : r.want == left ? QPoint(main.x() - own.width(), bottom)
                                         : QPoint(1366 - own.width(), main.y());
    EXPECT_EQ(t.window->pos(), want) << r.mainat.x() << "," << r.mainat.y();
  }
}

TEST_F(PrefwTest, ShownItKeepsClearOfAWiderModelAndTheSetupWindow) {
  mainat = {0, 22};
  open("keyboard\n0\n");
  window->show();
  const auto rightof = [](const QWidget& w) { return w.x() + w.frameGeometry().width(); };
  EXPECT_EQ(window->pos(), QPoint(rightof(*panel), 22));
  window->rb1(1)->click();  // 780 wide
  EXPECT_EQ(window->pos(), QPoint(rightof(*panel), 22));
  EXPECT_GE(rightof(*panel), 780);

  QWidget setup;
  setup.setGeometry(100, 100, 748, 397);
  setup.show();
  window->alsobeside = {&setup};
  window->keepclear();
  EXPECT_EQ(window->pos(), QPoint(rightof(setup), 22));

  window->move(1300, 600);
  window->keepclear();
  window->hide();
  window->show();
  EXPECT_EQ(window->pos(), QPoint(1300, 600));
}

// Where the compositor places windows, the window opens over the main
// window as its dialog, and the program does not move it.
TEST_F(PrefwTest, WhereWindowsCannotBePlacedItOpensOverTheMainWindow) {
  screens.placeable = false;
  open("keyboard\n0\n");
  window->move(5, 5);
  window->show();
  ASSERT_NE(window->windowHandle(), nullptr);
  EXPECT_EQ(window->windowHandle()->transientParent(), panel->windowHandle());
  window->rb1(1)->click();
  EXPECT_EQ(window->pos(), QPoint(5, 5));
}

// A platform without a pointer or keyboard gets the window but no pop-up.
TEST_F(PrefwTest, TheFirstStartsPortListStaysClosedWithoutInputDevices) {
  open();
  if (!QInputDevice::devices().isEmpty()) GTEST_SKIP() << "this platform has input devices";
  window->openchooser();
  QTest::qWait(2200);  // as long as the window waits for a device
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->portselect1()->view()->isVisible());
}

// Where the compositor places windows, a list opened unasked would float
// away from its box: the box takes the focus and the list stays shut, also
// once a pointer is known (which would otherwise open it).
TEST_F(PrefwTest, WhereWindowsCannotBePlacedTheFirstStartFocusesThePortList) {
  screens.placeable = false;
  open();
  QPointingDevice::primaryPointingDevice();  // a pointer the platform knows
  ASSERT_FALSE(QInputDevice::devices().isEmpty());
  window->openchooser();
  QTest::qWait(200);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->focusWidget(), window->portselect1());
  EXPECT_FALSE(window->portselect1()->view()->isVisible());
}

// Under a 14 pt desktop font (near a desktop's large text) every text of the
// window is whole: the window and its controls grew in proportion.
TEST_F(PrefwTest, ALargerFontGrowsTheWindowSoNoTextIsCut) {
  const QFont desktop = QApplication::font();
  QFont large = desktop;
  large.setPointSize(14);
  QApplication::setFont(large);
  open();
  window->show();
  EXPECT_GT(window->width(), 351);
  EXPECT_GT(window->height(), 472);
  for (int page = 0; page < 2; ++page) {
    window->fjog()->setCurrentIndex(page);
    for (const QWidget* w : window->findChildren<QWidget*>()) {
      QString text;
      int besides = 0;
      if (const auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
      if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        text = button->text();
        if (qobject_cast<const QRadioButton*>(w) || qobject_cast<const QCheckBox*>(w)) besides = 16;
      }
      if (text.isEmpty() || !w->isVisible()) continue;
      const QFontMetrics m = w->fontMetrics();
      EXPECT_LE(m.horizontalAdvance(text) + besides, w->width()) << text.toStdString();
      EXPECT_LE(m.height(), w->height()) << text.toStdString();
      EXPECT_TRUE(window->rect().contains(QRect(w->mapTo(window.get(), QPoint()), w->size())))
          << text.toStdString();
    }
  }
  QApplication::setFont(desktop);
}

TEST_F(PrefwTest, AStoredModelOutsideTheFiveSelectsNoneAndTheOpeningCarriesOn) {
  for (const char* model : {"-1", "5", "-7"}) {
    SCOPED_TRACE(model);
    open(std::string("keyboard\n") + model + "\n");
    EXPECT_EQ(checkedmodel(), -1);
    EXPECT_TRUE(window->keyboard()->isEnabled());
    EXPECT_TRUE(window->jog()->isEnabled());
    EXPECT_EQ(window->x(), panel->x() + panel->frameGeometry().width());
    EXPECT_TRUE(boxes.texts.empty());
  }
}

TEST_F(PrefwTest, ModelButtons) {
  open("keyboard\n0\n");
  // The selected button again: no layout, nothing stored (the file is not even rewritten).
  fs::remove(folder.path() / "KX-90.ini");
  QTest::mouseClick(window->rb1(0), Qt::LeftButton);
  EXPECT_EQ(checkedmodel(), 0);
  EXPECT_EQ(panel->controller().tmode, panelcontroller::kIdle);
  EXPECT_FALSE(fs::exists(folder.path() / "KX-90.ini"));

  // "MQ90": laid out for model 1 and stored, without a message.
  QTest::mouseClick(window->rb1(1), Qt::LeftButton);
  EXPECT_EQ(checkedmodel(), 1);
  EXPECT_EQ(panel->windowTitle(), "MQ-90usb");
  EXPECT_EQ(panel->controller().tmode, panelcontroller::kReadKeys);
  EXPECT_EQ(stored("keyboard"), "1");
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(PrefwTest, AKeyFileOfAnotherModelSaysSoAndSwitches) {
  open("keyboard\n0\n");
  const fs::path keys = folder.path() / "zn.kxk";
  std::ofstream(keys) << "key\t3\t17\nkbd\t4\n";
  // The key file's loading, as the application does it: keys into the
  // panel, the model through this window's model choice.
  window->loadkbdfile = [&] {
    struct sink : keyfile::keysink {
      PrefwTest& t;
      explicit sink(PrefwTest& test) : t(test) {}
      void settag(int key, int32_t code) override { t.panel->macrokey(key)->settag(code); }
      void Setkeyboard(int32_t model) override { t.window->Setkeyboard(model); }
    } into(*this);
    keyfile::load(keys, into);
  };
  QTest::mouseClick(window->BevelButton1(), Qt::LeftButton);
  EXPECT_EQ(panel->macrokey(3)->tag, 17);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Keyboard Change - Reload Keyboard"});
  EXPECT_EQ(checkedmodel(), 4);
  EXPECT_EQ(window->rb1(4)->text(), "MQZN");
  EXPECT_EQ(panel->windowTitle(), "MQ-ZN");
  EXPECT_EQ(stored("keyboard"), "4");

  window->Setkeyboard(4);  // the same model: nothing
  window->Setkeyboard(9);  // no such model: nothing
  EXPECT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(checkedmodel(), 4);
}

TEST_F(PrefwTest, JogIsStoredAndThePanelLaidOutAgain) {
  open("keyboard\n3\n");
  EXPECT_TRUE(panel->jogwheel()->isHidden());
  QTest::mouseClick(window->jog(), Qt::LeftButton);
  EXPECT_EQ(stored("jog"), "true");
  EXPECT_FALSE(panel->jogwheel()->isHidden());  // only the HBW-VS reads it
  EXPECT_EQ(panel->controller().tmode, panelcontroller::kReadKeys);
  QTest::mouseClick(window->jog(), Qt::LeftButton);
  EXPECT_EQ(stored("jog"), "false");
  EXPECT_TRUE(panel->jogwheel()->isHidden());
}

TEST_F(PrefwTest, VersionComesFromTheBuild) {
  open();
  EXPECT_EQ(window->vlabel1()->text(), KX90_EXPECTED_VERSION);
}

TEST_F(PrefwTest, TestStopsOnlyTheIdlePolls) {
  open();
  auto& c = panel->controller();
  window->testfbox()->setChecked(true);
  c.Timer1_Action();
  EXPECT_TRUE(sent().empty());
  sr.q9kdown(5);
  c.Timer1_Action();
  EXPECT_EQ(sent(), std::vector<std::string>{"02 B8 05 00 BF"});
  c.Readconfig();
  c.Timer1_Action();
  EXPECT_EQ(sent(), std::vector<std::string>{"02 B2 00 00 B4"});
  c.tmode = panelcontroller::kIdle;
  window->testfbox()->setChecked(false);
  c.Timer1_Action();
  EXPECT_EQ(sent(), std::vector<std::string>{"01 B9 01 BB"});
}

TEST_F(PrefwTest, ControlsSitWhereTheWindowPlacesThemOnTheirTabs) {
  open();
  window->show();
  auto place = [&](QWidget* w) { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); };
  EXPECT_EQ(place(window->portselect1()), QRect(31, 200, 227, 20));
  EXPECT_EQ(place(window->pcbrev()), QRect(45, 77, 130, 16));
  EXPECT_EQ(place(window->mainrev()), QRect(45, 109, 130, 16));
  EXPECT_EQ(place(window->rb1(4)).topLeft(), QPoint(202, 105));
  EXPECT_EQ(place(window->jog()), QRect(270, 151, 49, 20));
  EXPECT_EQ(place(window->BevelButton1()), QRect(38, 143, 149, 22));
  EXPECT_EQ(place(window->kstart()), QRect(138, 270, 49, 20));
  EXPECT_EQ(place(window->KReset()), QRect(270, 270, 49, 18));
  EXPECT_EQ(place(window->Desc()), QRect(31, 300, 288, 80));
  EXPECT_EQ(place(window->pbar()), QRect(31, 392, 288, 20));
  EXPECT_EQ(place(window->testfbox()), QRect(251, 322, 76, 20));
  EXPECT_EQ(place(window->vlabel1()), QRect(17, 432, 208, 20));
  EXPECT_EQ(window->fjog()->tabText(0), "Tab 0");
  EXPECT_EQ(window->fjog()->tabText(1), "Tab 1");

  EXPECT_TRUE(window->kenabsw()->isVisible());
  EXPECT_FALSE(window->testfbox()->isVisible());
  QTest::mouseClick(window->fjog(), Qt::LeftButton, {}, window->fjog()->tabRect(1).center());
  EXPECT_EQ(window->fjog()->currentIndex(), 1);
  EXPECT_FALSE(window->kenabsw()->isVisible());
  EXPECT_TRUE(window->testfbox()->isVisible());
}

TEST_F(PrefwTest, FirmwareGroupShowsTheDownload) {
  open();
  window->show();
  EXPECT_TRUE(window->kenabsw()->isEnabled());
  EXPECT_FALSE(window->kfile()->isEnabled());
  EXPECT_TRUE(window->pbar()->isHidden());
  EXPECT_TRUE(window->lfinished()->isHidden());

  QTest::mouseClick(window->kenabsw(), Qt::LeftButton);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Serial Not Open"});
  EXPECT_TRUE(window->kenabsw()->isEnabled());

  link.serialopen = true;
  QTest::mouseClick(window->kenabsw(), Qt::LeftButton);
  EXPECT_FALSE(window->kenabsw()->isEnabled());
  EXPECT_TRUE(window->kfile()->isEnabled());
  EXPECT_EQ(testing::tohex(sr.q9next.back()), "01 B0 00 B1");

  const fs::path bin = folder.path() / "fw.bin";
  std::ofstream(bin, std::ios::binary) << "0123456789";
  dialogs.answers.push_back(bin);
  QTest::mouseClick(window->kfile(), Qt::LeftButton);
  ASSERT_EQ(window->Desc()->count(), 2);
  EXPECT_EQ(window->Desc()->item(0)->text().toStdString(), bin.string());
  EXPECT_EQ(window->Desc()->item(1)->text(), "fw.bin");
  EXPECT_EQ(window->pbar()->maximum(), 10);

  sr.buildrq(true);  // the enter-download frame goes out on an idle tick
  sent();
  QTest::mouseClick(window->kstart(), Qt::LeftButton);
  EXPECT_FALSE(window->pbar()->isHidden());
  EXPECT_EQ(window->pbar()->value(), 8);
  window->rxdatarq();  // the keyboard's request, as the dispatcher hands it on
  EXPECT_EQ(window->pbar()->value(), 10);
  window->rxdatarq();
  EXPECT_EQ(sent(), (std::vector<std::string>{"09 B0 01 30 31 32 33 34 35 36 37 56",
                                              "03 B0 01 38 39 25", "01 B0 01 B2"}));
  EXPECT_TRUE(window->pbar()->isHidden());
  EXPECT_FALSE(window->lfinished()->isHidden());
  EXPECT_TRUE(window->krestart()->isEnabled());
}

}  // namespace
}  // namespace kx90
