// The setup window offscreen: scrolling over a category's list, switching
// categories, the menu layout, the frames a click sends per category, the
// fill that holds changes back, an offset beyond the blocks, the wheel, OK,
// the position and loading the definitions file.
#include "setup/configw.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <fstream>

#include "keys/macrosink.h"
#include "link/q9sr.h"
#include "settings/config.h"
#include "setup/menulayout.h"
#include "shell/kxapp.h"
#include "support/fakes.h"
#include "support/platformfakes.h"

namespace kx90 {
namespace {

using lines = std::vector<std::string>;

struct recordingmacros : macrosink {
  std::vector<std::pair<std::string, int32_t>> added;
  void Add2class(const std::string& line, int32_t group) override {
    added.emplace_back(line, group);
  }
};

// n menu lines "offset<TAB>Line i<TAB>0<TAB>choices..." at offsets 0, 1, 2...
lines menulines(int n, int choices = 3) {
  lines out;
  for (int i = 0; i < n; ++i) {
    std::string line = std::to_string(i) + "\tLine " + std::to_string(i) + "\t0";
    for (int c = 0; c < choices; ++c) line += "\tC" + std::to_string(c);
    out.push_back(line);
  }
  return out;
}

struct ConfigwTest : ::testing::Test {
  testing::tempfolder folder;
  testing::recordingwriter writer;
  q9sr sr{writer};
  config settings{folder.path()};
  testing::recordingboxes boxes;
  testing::fixedscreens screens;
  recordingmacros macros;
  std::unique_ptr<Configw> w;

  void SetUp() override {
    settings.initconfig("KX-90");
    w = std::make_unique<Configw>(sr, settings, boxes, screens, macros);
  }
  void TearDown() override { application().setmessageboxes(nullptr); }

  static kxapp& application() { return *static_cast<kxapp*>(QCoreApplication::instance()); }

  // Menu captions top to bottom, "" for an empty menu.
  lines captions() const {
    lines out;
    for (int i = 0; i < 5; ++i) out.push_back(w->cmb(i)->caption);
    return out;
  }

  // A click in the middle of the cell of the given choice.
  void clickchoice(int menu, int choice) {
    cbmenu* m = w->cmb(menu);
    const auto grid = m->grid();
    const auto cell = menulayout::originof(grid, choice);
    QTest::mouseClick(m, Qt::LeftButton, {},
                      QPoint(cell.left + grid.xw / 2, cell.top + grid.yh / 2));
    delivered();
  }
  // An error in a handler is reported once the event delivery has returned.
  static void delivered() { QCoreApplication::processEvents(); }

  void wheel(int angle) {
    QWheelEvent event(QPointF(300, 200), QPointF(300, 200), QPoint(), QPoint(0, angle),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.get(), &event);
    delivered();
  }
};

TEST_F(ConfigwTest, ScrollBarRunsOverTheCategoryList) {
  struct Case {
    int count;
    int maximum;
    int scrollto;
    lines shown;
  };
  const std::vector<Case> cases = {
      {3, 0, 0, {"Line 0", "Line 1", "Line 2", "", ""}},
      {7, 2, 2, {"Line 2", "Line 3", "Line 4", "Line 5", "Line 6"}},
      {0, 0, 0, {"", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    w->unitarray = menulines(c.count);
    w->init();
    EXPECT_EQ(w->ScrollBar1()->maximum(), c.maximum) << c.count;
    EXPECT_EQ(w->ScrollBar1()->minimum(), 0);
    EXPECT_EQ(w->ScrollBar1()->singleStep(), 1);
    EXPECT_EQ(w->ScrollBar1()->pageStep(), 5);
    w->ScrollBar1()->setValue(c.scrollto);
    EXPECT_EQ(captions(), c.shown) << c.count;
  }
  EXPECT_TRUE(w->cmb(4)->array1.empty());
}

TEST_F(ConfigwTest, ChoosingACategoryLightsItsKeyAndStartsAtTheTop) {
  w->unitarray = menulines(7);
  w->ifacearray = menulines(6, 4);
  for (int offset = 0; offset < 6; ++offset)
    sr.usbconfig[offset] = static_cast<uint8_t>(offset % 4);
  sr.uconfig[2] = 1;
  w->init();
  w->ScrollBar1()->setValue(2);
  EXPECT_EQ(w->cmb(0)->itemindex, 1);  // line 2 of the unit list reads uconfig[2]

  QTest::mouseClick(w->cbk(3), Qt::LeftButton);  // "Serial B"
  EXPECT_EQ(w->sumode, 3);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w->cbk(i)->lit, i == 3) << i;
  EXPECT_EQ(w->ScrollBar1()->value(), 0);
  EXPECT_EQ(w->ScrollBar1()->maximum(), 1);
  EXPECT_EQ(captions(), (lines{"Line 0", "Line 1", "Line 2", "Line 3", "Line 4"}));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w->cmb(i)->itemindex, i % 4) << i;  // from usbconfig
  EXPECT_TRUE(writer.frames.empty());
}

TEST_F(ConfigwTest, CategoryKeysAndControlsAsDesigned) {
  EXPECT_EQ(w->windowTitle(), "Setup");
  EXPECT_EQ(w->size(), QSize(748, 397));
  const lines want = {"Unit", "TC Gen", "Serial A", "Serial B", "USB"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(w->cbk(i)->caption, want[i]);
    EXPECT_EQ(w->cbk(i)->geometry(), QRect(10 + 74 * i, 6, 69, 24));
    EXPECT_EQ(w->cmb(i)->justify, 1);
    EXPECT_EQ(w->cmb(i)->rad, 6);
  }
  EXPECT_EQ(w->ScrollBar1()->geometry(), QRect(726, 6, 16, 330));
  EXPECT_EQ(w->kok()->geometry(), QRect(654, 362, 60, 22));
  EXPECT_EQ(w->kok()->text(), "OK");
  EXPECT_EQ(w->Lversion()->geometry(), QRect(10, 362, 625, 20));
  EXPECT_EQ(w->Lversion()->text(), "LVersion");
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->updmenu);  // the first fill has finished
  EXPECT_EQ(Configw::geterrorcaption(-7), "Error Number: -7");
}

// Under a 14 pt desktop font the window and its menus grow: every
// two-line choice keeps its lines apart and inside its cell, each line as
// wide as its cell at most, and the captions and labels are whole.
TEST(ConfigwFont, ALargerFontGrowsTheWindowSoChoicesNeitherOverlapNorAreCut) {
  const QFont desktop = QApplication::font();
  QFont large = desktop;
  large.setPointSize(14);
  QApplication::setFont(large);
  struct fresh : ConfigwTest {
    void TestBody() override {}
  } t;
  t.SetUp();
  Configw& w = *t.w;
  EXPECT_GT(w.width(), 748);
  EXPECT_GT(w.height(), 397);
  for (QWidget* control : std::initializer_list<QWidget*>{w.kok(), w.Lversion()}) {
    const QString text = control == w.kok() ? w.kok()->text() : w.Lversion()->text();
    EXPECT_LE(control->fontMetrics().horizontalAdvance(text), control->width());
    EXPECT_LE(control->fontMetrics().height(), control->height());
  }
  w.unitarray.clear();
  for (int i = 0; i < 5; ++i) {
    w.unitarray.push_back(std::to_string(i) + "\tMenu\t0\tFirst line\\second\tOff\\On");
  }
  w.init();
  for (int i = 0; i < 5; ++i) {
    cbmenu& m = *w.cmb(i);
    const QFontMetrics metrics(m.labelfont());
    const auto grid = m.grid();
    for (int c = 0; c < static_cast<int>(m.array1.size()); ++c) {
      SCOPED_TRACE("menu " + std::to_string(i) + " choice " + std::to_string(c));
      const auto cell = menulayout::originof(grid, c);
      const auto measure = [&](const std::string& s) {
        return metrics.horizontalAdvance(QString::fromStdString(s));
      };
      const auto broken = menulayout::breaklabel(m.array1[c], grid.xw, measure);
      ASSERT_EQ(broken.size(), 2u);
      const int base =
          menulayout::labelbaseline(grid, c) + static_cast<int>(std::lround(5 * m.grow)) - 5;
      const auto at = [&](const menulayout::labelline& l) {
        return base + static_cast<int>(std::lround(l.dy * m.grow));
      };
      EXPECT_GE(at(broken[1]) - at(broken[0]), metrics.ascent() + metrics.descent());
      EXPECT_GE(at(broken[0]) - metrics.ascent(), cell.top);
      EXPECT_LE(at(broken[1]) + metrics.descent(), cell.top + grid.yh);
      for (const auto& line : broken) EXPECT_LE(measure(line.text), grid.xw);
    }
  }
  QApplication::setFont(desktop);
}

TEST_F(ConfigwTest, MenusShareTheHeightByRows) {
  struct Case {
    std::vector<int> choices;  // per line: ten or more make two rows
    std::vector<int> tops, heights;
  };
  const std::vector<Case> cases = {
      {{3, 3, 3, 3, 3}, {36, 100, 164, 228, 292}, {58, 58, 58, 58, 58}},    // R = 5, m = 44
      {{10, 3, 12, 9, 2}, {36, 118, 169, 251, 302}, {76, 45, 76, 45, 45}},  // R = 7, m = 31
  };
  for (const auto& c : cases) {
    w->unitarray.clear();
    for (int i = 0; i < 5; ++i) w->unitarray.push_back(menulines(i + 1, c.choices[i]).back());
    w->init();
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(w->cmb(i)->geometry(), QRect(6, c.tops[i], 676, c.heights[i])) << i;
    }
  }
}

TEST_F(ConfigwTest, AClickStoresAndSendsByCategory) {
  struct Case {
    int sumode;
    std::string frame;
    q9sr::configblock q9sr::*stored;
  };
  const std::vector<Case> cases = {
      {0, "03 B1 02 10 01 C7", &q9sr::uconfig}, {1, "03 B1 02 10 01 C7", &q9sr::uconfig},
      {2, "03 BC 01 10 01 D1", &q9sr::aconfig}, {3, "03 BC 02 10 01 D2", &q9sr::bconfig},
      {4, "03 BC 03 10 01 D3", &q9sr::uconfig},
  };
  const lines lock = {"16\tMacro Keys\t0\tLocked\tUnlocked"};
  for (const auto& c : cases) {
    sr.uconfig = sr.aconfig = sr.bconfig = sr.usbconfig = {};
    writer.frames.clear();
    w->unitarray = w->tcarray = w->ifacearray = lock;
    w->cbk_action(c.sumode);
    clickchoice(0, 1);
    EXPECT_EQ(writer.frames, lines{c.frame}) << c.sumode;
    EXPECT_EQ((sr.*c.stored)[16], 1) << c.sumode;
    EXPECT_EQ(w->cmb(0)->itemindex, 1);
  }
}

// The copy takes the change, the keyboard cannot: the user is told, except
// for the changes a fill holds back, which were never to be sent.
TEST_F(ConfigwTest, AClickWithoutAPortIsStoredAndSaysSo) {
  std::vector<std::string> told;
  w->tell = [&](const std::string& text) { told.push_back(text); };
  w->unitarray = w->tcarray = w->ifacearray = {"16\tMacro Keys\t0\tLocked\tUnlocked"};
  writer.open = false;
  for (int mode = 0; mode < 5; ++mode) {
    for (bool filling : {false, true}) {
      SCOPED_TRACE(std::to_string(mode) + (filling ? " filling" : ""));
      told.clear();
      sr.uconfig = sr.aconfig = sr.bconfig = {};
      w->cbk_action(mode);
      w->updmenu = filling;
      clickchoice(0, 1);
      EXPECT_EQ(mode == 3 ? sr.bconfig[16] : mode == 2 ? sr.aconfig[16] : sr.uconfig[16], 1);
      const bool heldback = filling && mode <= 1;
      EXPECT_EQ(told, heldback ? lines{} : lines{"Setup Menu: no port"});
    }
  }
}

TEST_F(ConfigwTest, EachCategoryReadsItsOwnBlock) {
  sr.uconfig[16] = 1;
  sr.aconfig[16] = 2;
  sr.bconfig[16] = 3;
  sr.usbconfig[16] = 4;
  w->unitarray = w->tcarray = w->ifacearray = {"16\tT\t0\ta\tb\tc\td\te"};
  const std::vector<int> shown = {1, 2, 3, 4, 0};
  for (int mode = 0; mode < 5; ++mode) {
    w->cbk_action(mode);
    EXPECT_EQ(w->cmb(0)->itemindex, shown[mode]) << mode;
  }
}

TEST_F(ConfigwTest, ChangesDuringAFillAreHeldBackForUnitAndTcGenOnly) {
  const lines lock = {"16\tMacro Keys\t0\tLocked\tUnlocked"};
  w->unitarray = w->tcarray = w->ifacearray = lock;
  for (int mode = 0; mode < 5; ++mode) {
    w->cbk_action(mode);
    writer.frames.clear();
    w->updmenu = true;  // as while menus are filled
    clickchoice(0, 1);
    EXPECT_EQ(writer.frames.size(), mode <= 1 ? 0u : 1u) << mode;
    EXPECT_EQ(mode == 3 ? sr.bconfig[16] : mode == 2 ? sr.aconfig[16] : sr.uconfig[16], 1);
    sr.uconfig[16] = 0;
    w->Menuwrite();
    EXPECT_FALSE(w->updmenu);
  }
}

TEST_F(ConfigwTest, OffsetBeyondTheBlocksStopsTheFillAndSendsNothing) {
  application().setmessageboxes(&boxes);
  w->unitarray = menulines(5);
  w->unitarray.push_back("321\tBeyond\t0\tA\tB");  // 321 arrives as 65
  w->init();
  ASSERT_EQ(w->ScrollBar1()->maximum(), 1);
  wheel(-120);  // one line down: menu 4 would show the line beyond
  EXPECT_EQ(boxes.texts, lines{"An OutOfBounds Exception error has occurred!"});
  EXPECT_EQ(captions(), (lines{"Line 1", "Line 2", "Line 3", "Line 4", ""}));
  EXPECT_FALSE(w->updmenu);

  EXPECT_THROW(w->setvalue(65, 1), std::out_of_range);
  EXPECT_THROW(w->getvalue(200), std::out_of_range);
  EXPECT_TRUE(writer.frames.empty());
  EXPECT_EQ(w->getvalue(64), 0);

  // Later changes in the unit category still go out.
  clickchoice(0, 2);
  EXPECT_EQ(writer.frames, lines{"03 B1 02 01 02 B9"});
}

// A Unit setting left in a menu after a failed "Serial A" fill would be
// written into the Serial A bank by the next click.
TEST_F(ConfigwTest, AFailedFillLeavesNoStaleMenuToClick) {
  application().setmessageboxes(&boxes);
  w->unitarray = menulines(5);
  w->ifacearray = menulines(2);
  w->ifacearray.push_back("65\tBeyond\t0\tA\tB");
  w->ifacearray.push_back("3\tAfter\t0\tA\tB");
  w->init();
  QTest::mouseClick(w->cbk(2), Qt::LeftButton, {}, QPoint(10, 10));
  delivered();
  EXPECT_EQ(boxes.texts, lines{"An OutOfBounds Exception error has occurred!"});
  EXPECT_EQ(captions(), (lines{"Line 0", "Line 1", "", "", ""}));
  writer.frames.clear();
  for (int menu = 2; menu < 5; ++menu) {
    EXPECT_TRUE(w->cmb(menu)->array1.empty()) << menu;
    QTest::mouseClick(w->cmb(menu), Qt::LeftButton, {}, QPoint(200, 30));
  }
  EXPECT_TRUE(writer.frames.empty());
  clickchoice(1, 1);  // the menus filled before the failure still work
  EXPECT_EQ(writer.frames, lines{"03 BC 01 01 01 C2"});
}

// The USB menus read nothing, so any offset fills them, lit at choice 0;
// only a click checks it, against the block it stores into.
TEST_F(ConfigwTest, UsbMenusFillWhateverTheirOffset) {
  application().setmessageboxes(&boxes);
  w->ifacearray = {"200\tFar\t0\tA\tB", "64\tLast\t0\tA\tB"};
  w->init();
  QTest::mouseClick(w->cbk(4), Qt::LeftButton, {}, QPoint(10, 10));
  delivered();
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(captions(), (lines{"Far", "Last", "", "", ""}));
  EXPECT_EQ(w->cmb(0)->itemindex, 0);
  clickchoice(0, 1);
  EXPECT_EQ(boxes.texts, lines{"An OutOfBounds Exception error has occurred!"});
  EXPECT_TRUE(writer.frames.empty());
}

TEST_F(ConfigwTest, WheelMovesTheListAndStopsAtTheEnds) {
  w->unitarray = menulines(10);  // maximum 5
  w->init();
  wheel(-360);
  EXPECT_EQ(w->ScrollBar1()->value(), 3);
  EXPECT_EQ(w->cmb(0)->caption, "Line 3");
  wheel(-360);
  EXPECT_EQ(w->ScrollBar1()->value(), 5);
  wheel(60);
  wheel(60);  // two half notches make one
  EXPECT_EQ(w->ScrollBar1()->value(), 4);
  wheel(1200);
  EXPECT_EQ(w->ScrollBar1()->value(), 0);
  EXPECT_EQ(w->cmb(0)->caption, "Line 0");
}

TEST_F(ConfigwTest, ShowingAndHidingKeepFvisibleInStep) {
  w->unitarray = menulines(2);
  w->Setvisible(true);
  EXPECT_TRUE(w->isVisible() && w->fvisible);
  EXPECT_EQ(w->cmb(0)->caption, "");  // showing alone does not fill the menus
  w->Togvisible();
  EXPECT_FALSE(w->isVisible() || w->fvisible);
  w->showconfig(true);
  EXPECT_TRUE(w->isVisible() && w->fvisible);
  EXPECT_EQ(w->cmb(0)->caption, "Line 0");
  QTest::mouseClick(w->kok(), Qt::LeftButton);
  EXPECT_FALSE(w->isVisible() || w->fvisible);
  EXPECT_TRUE(writer.frames.empty());  // OK sends nothing
  w->Setvisible(true);
  w->reject();  // Escape
  EXPECT_FALSE(w->fvisible);
}

TEST_F(ConfigwTest, PositionIsRestoredKeptBelowTheTopBarAndStored) {
  settings.putwindowpoz(WindowPoz{200, 50}, "configw");
  w = std::make_unique<Configw>(sr, settings, boxes, screens, macros);
  EXPECT_EQ(w->pos(), QPoint(200, 50));
  w->show();
  w->move(300, 5);
  EXPECT_EQ(w->pos(), QPoint(300, 22));
  EXPECT_EQ(settings.getint("configw_left"), 300);
  EXPECT_EQ(settings.getint("configw_top"), 22);
  screens.screencount = 2;
  w->move(310, 5);
  EXPECT_EQ(settings.getint("configw_top"), 5);
}

TEST_F(ConfigwTest, LoadFillsTheListsTheLabelAndTheMacros) {
  w->programfolder = folder.path();
  w->unitarray = {"old"};
  w->sumode = 2;
  w->load();
  EXPECT_EQ(boxes.texts, lines{"kx90.cbf Not Found"});
  EXPECT_TRUE(w->unitarray.empty());
  EXPECT_EQ(w->sumode, 2);
  EXPECT_EQ(w->Lversion()->text(), "LVersion");

  std::ofstream(folder.path() / "kx90.cbf")
      << "[VERSION]\tV1.04\n[UNIT]\n16\tT\t0\tA\tB\n[GENERATOR]\n1\tG\t0\tx\n"
         "[IFACE]\n2\tI\t0\ty\n[MACRO1]\n5\tPlay\n";
  w->load();
  EXPECT_EQ(w->Lversion()->text(), "V1.04");
  EXPECT_EQ(w->unitarray, lines{"16\tT\t0\tA\tB"});
  EXPECT_EQ(w->tcarray, lines{"1\tG\t0\tx"});
  EXPECT_EQ(w->ifacearray, lines{"2\tI\t0\ty"});
  EXPECT_EQ(macros.added, (std::vector<std::pair<std::string, int32_t>>{{"5\tPlay", 1}}));
  EXPECT_EQ(w->sumode, 0);
  EXPECT_EQ(w->cmb(0)->caption, "");  // shown at the next fill
  w->init();
  EXPECT_EQ(w->cmb(0)->caption, "T");
}

}  // namespace
}  // namespace kx90

namespace kx90 {
namespace {

// A keyboard-only walk: from OK round to the categories, along them with the
// arrows, Enter picks one; down into its menus, along a menu's choices, Enter
// picks one and sends it; down past the last menu scrolls the list.
TEST_F(ConfigwTest, ArrowsAndEnterPickACategoryAndAChoice) {
  w->ifacearray = menulines(7);
  w->Setvisible(true);
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  const auto focus = [] { return QApplication::focusWidget(); };
  const auto press = [&](Qt::Key key) {
    QTest::keyClick(focus(), key);
    delivered();
  };
  ASSERT_EQ(focus(), w->kok());
  press(Qt::Key_Tab);
  EXPECT_EQ(focus(), w->cbk(0));
  press(Qt::Key_Right);
  press(Qt::Key_Right);
  EXPECT_EQ(focus(), w->cbk(2));
  EXPECT_EQ(w->sumode, 0);  // moving is not picking
  EXPECT_TRUE(w->cbk(2)->focusframeshown());
  press(Qt::Key_Return);
  EXPECT_EQ(w->sumode, 2);
  EXPECT_TRUE(w->cbk(2)->lit);
  EXPECT_TRUE(w->isVisible());  // Enter went to the key, not to the default button

  press(Qt::Key_Down);
  EXPECT_EQ(focus(), w->cmb(0));
  EXPECT_EQ(w->cmb(0)->cursor(), 0);
  press(Qt::Key_Right);
  press(Qt::Key_Right);
  press(Qt::Key_Right);  // past the last choice: stays
  EXPECT_EQ(w->cmb(0)->cursor(), 2);
  EXPECT_TRUE(writer.frames.empty());
  press(Qt::Key_Space);
  EXPECT_EQ(w->cmb(0)->itemindex, 2);
  EXPECT_EQ(writer.frames, lines{"03 BC 01 00 02 C2"});
  EXPECT_EQ(sr.aconfig[0], 2);

  for (int i = 0; i < 4; ++i) press(Qt::Key_Down);
  EXPECT_EQ(focus(), w->cmb(4));
  press(Qt::Key_Down);
  press(Qt::Key_Down);
  press(Qt::Key_Down);  // the list has ended
  EXPECT_EQ(focus(), w->cmb(4));
  EXPECT_EQ(w->ScrollBar1()->value(), 2);
  EXPECT_EQ(w->cmb(4)->caption, "Line 6");
  for (int i = 0; i < 4; ++i) press(Qt::Key_Up);
  EXPECT_EQ(focus(), w->cmb(0));
  press(Qt::Key_Up);
  press(Qt::Key_Up);
  EXPECT_EQ(w->ScrollBar1()->value(), 0);
  press(Qt::Key_Up);
  EXPECT_EQ(focus(), w->cbk(2));  // the lit category
}

}  // namespace
}  // namespace kx90
