// The preferences window beside a real main window: its opening, the model
// buttons, "JOG", "Test", the version, and the firmware group's controls.
#include "prefs/prefw.h"

#include <gtest/gtest.h>

#include <QTest>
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

TEST_F(PrefwTest, OnASmallScreenTheWindowMovesOnlyAsFarAsItMust) {
  screens.area = {0, 24, 1366, 744};
  mainat = {700, 400};  // beside it the window would run off the right and the bottom
  open();
  EXPECT_EQ(window->pos(), QPoint(1366 - window->frameGeometry().width(),
                                  24 + 744 - window->frameGeometry().height()));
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
