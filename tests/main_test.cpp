// The main window's widgets follow the layouts exactly as the plain panel
// model does, from the control set as created through model changes.
#include "panel/main.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <set>

#include "settings/config.h"
#include "sim/q9emu.h"
#include "support/fakes.h"
#include "support/panelstate.h"
#include "support/platformfakes.h"
#include "widgets/contrast.h"
#include "widgets/drawing.h"

namespace kx90 {
namespace {

using controlset::box;

box boxof(const QWidget* w) {
  return {w->x(), w->y(), w->width(), w->height()};
}

// What the application wires around the panel, as far as these tests need:
// key clicks to the controller, reports to the controller and the keys.
struct panelwiring : macrokowner, q9consumer {
  main* panel = nullptr;
  void action(macrok& k) override {
    if (k.Name == "numbk") {
      panel->controller().numbk_action(k.Index);
    } else {
      panel->controller().macrokey_action(k.Index);
    }
  }
  bool Macrolocked() override { return panel->controller().Macrolocked(); }
  std::optional<int32_t> openeditor(macrok&) override { return std::nullopt; }
  void UpdLED() override { panel->controller().UpdLED(); }
  bool lcddata(int line, const std::string& text) override {
    return panel->controller().lcddata(line, text);
  }
  int macrokeycount() const override { return panel->macrokeycount(); }
  void settag(int idx, int32_t code) override {
    if (auto* k = panel->macrokey(idx)) k->settag(code);
  }
  void pcbrev(const std::string&) override {}
  void corerev(const std::string&) override {}
  void mainrev(const std::string&) override {}
  void rxdatarq() override {}
};

struct MainTest : ::testing::Test {
  testing::tempfolder folder;
  config settings{folder.path()};
  testing::recordingwriter link;
  testing::recordingboxes boxes;
  q9sr sr{link};
  std::unique_ptr<main> window;
  panelwiring wiring;

  void SetUp() override {
    settings.initconfig("KX-90");
    window = std::make_unique<main>(sr, settings, boxes);
    wire();
    window->openkeys();
  }
  void wire() {
    wiring.panel = window.get();
    window->setkeyowner(&wiring);
  }

  // Hidden widgets report isVisible() false, so compare the explicit state.
  static bool shown(const QWidget* w) { return !w->isHidden(); }

  void expectsame(const testing::panelstate& want, const std::string& where) {
    const auto& m = *window;
    for (int i = 0; i < controlset::kMacroKeys; ++i) {
      const auto& k = want.macrokey[i];
      EXPECT_EQ(boxof(m.macrokey(i)), k.at) << where << " macrokey " << i;
      EXPECT_EQ(shown(m.macrokey(i)), k.visible) << where << " macrokey " << i;
      EXPECT_EQ(m.macrokey(i)->fled, k.fled) << where << " macrokey " << i;
    }
    for (int i = 0; i < controlset::kNumKeys; ++i) {
      const auto& k = want.numbk[i];
      EXPECT_EQ(boxof(m.numbk(i)), k.at) << where << " numbk " << i;
      EXPECT_EQ(shown(m.numbk(i)), k.visible) << where << " numbk " << i;
      EXPECT_EQ(m.numbk(i)->fled, k.fled) << where << " numbk " << i;
      EXPECT_EQ(m.numbk(i)->fmacro, k.fmacro) << where << " numbk " << i;
      if (k.caption != "Caption") {
        EXPECT_EQ(m.numbk(i)->caption, k.caption) << where << " numbk " << i;
      }
    }
    for (int c = 0; c < controlset::kCells; ++c) {
      EXPECT_EQ(boxof(m.Line1(c)), want.cells[c].at) << where << " cell " << c;
      EXPECT_EQ(shown(m.Line1(c)), want.cells[c].visible) << where << " cell " << c;
      EXPECT_EQ(m.Line1(c)->text().toStdString(), want.cells[c].text) << where << " cell " << c;
    }
    EXPECT_EQ(boxof(m.Rectangle1()), want.rectangle) << where;
    EXPECT_EQ(shown(m.Rectangle1()), want.rectanglevisible) << where;
    EXPECT_EQ(boxof(m.jogwheel()), want.jogwheel) << where;
    EXPECT_EQ(shown(m.jogwheel()), want.jogvisible) << where;
    EXPECT_EQ(m.windowTitle().toStdString(), want.title) << where;
    EXPECT_EQ(m.panel()->width(), want.width) << where;
    EXPECT_EQ(m.panel()->height(), want.height) << where;
  }
};

TEST_F(MainTest, WidgetsFollowEveryLayoutAndWhatItLeavesAlone) {
  testing::panelstate want;
  expectsame(want, "as created");
  for (int type : {3, 2, 0, 1, 4, 3, 7, 0}) {
    want.jogsetting = settings.getbool("jog");
    layouts::Setkbd(want, type);
    window->Setkbd(type);
    expectsame(want, "model " + std::to_string(type));
    settings.putbool("jog", !settings.getbool("jog"));
  }
}

TEST_F(MainTest, IndicesBeyondTheArraysYieldNoControl) {
  for (int i : {-1, 40, 63, 1000}) EXPECT_EQ(window->macrokey(i), nullptr);
  for (int i : {-1, 24}) EXPECT_EQ(window->numbk(i), nullptr);
  EXPECT_EQ(window->Line1(10), nullptr);
  wiring.settag(50, 7);  // a key record for a key the panel does not have
  window->setlit(40, true);
  window->setline(12, "x");
}

TEST_F(MainTest, AKeyClickNamesTheKeyAndGoesOutOnTheNextIdleTick) {
  window->Setkbd(1);
  QTest::mousePress(window->numbk(11), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(window->Lkey()->text(), "N11");
  window->controller().tmode = panelcontroller::kIdle;
  window->controller().Timer1_Action();
  ASSERT_FALSE(link.frames.empty());
  EXPECT_EQ(link.frames.back(), "02 B8 0B 00 C5");
}

// The simulated keyboard fills every cell a model shows, soon after it
// starts talking: no start-up text is left, and every text fits its cell and
// the inside of the display rectangle at the panel's own font.
TEST_F(MainTest, TheSimulatedDisplayFillsEveryShownCellWithTextThatFits) {
  std::set<QString> startup = {"Timecode", "Error Message"};
  for (const auto& t : controlset::celltexts()) startup.insert(QString::fromLatin1(t));
  // The widest texts: a two-digit key, a long download, a finished image.
  const std::vector<std::string> states = {"", "02 B8 3F 00 F9 01 B0 00 B1", "01 B0 01 B2"};
  for (int model = 0; model < 5; ++model) {
    window = std::make_unique<main>(sr, settings, boxes);
    wire();
    window->Setkbd(model);
    sim::q9emu emu(model);
    framebuffer buffer{};
    uint64_t now = 0;
    const auto talk = [&](int polls) {
      for (int p = 0; p < polls; ++p, now += 50) {
        emu.receive(testing::hex("01 B9 01 BB"), now);
        for (const auto& read : emu.output(now)) {
          std::copy(read.begin(), read.end(), buffer.begin());
          parseq9(sr, wiring, buffer, nullptr);
        }
      }
    };
    for (const auto& state : states) {
      if (!state.empty()) emu.receive(testing::hex(state), now);
      for (int chunk = 0; chunk < 1400 && emu.downloading(); ++chunk) {  // 11200 bytes
        emu.receive(testing::hex("09 B0 01 01 02 03 04 05 06 07 08 DE"), now);
        emu.output(now);
      }
      talk(15);  // about three quarters of a second after the port opened
      const QWidget* display = window->Rectangle1();
      const int inside = display->x() + display->width() - controlset::kRectangleBorder;
      for (int c = 0; c < controlset::kCells; ++c) {
        const QLabel* cell = window->Line1(c);
        if (cell->isHidden()) continue;
        SCOPED_TRACE("model " + std::to_string(model) + " cell " + std::to_string(c) + " \"" +
                     cell->text().toStdString() + "\"");
        EXPECT_FALSE(startup.count(cell->text()));
        const int width = cell->fontMetrics().horizontalAdvance(cell->text());
        EXPECT_LE(width, cell->width());
        EXPECT_LE(cell->x() + width, inside);
      }
    }
  }
}

// A screen that holds the window leaves it exactly the panel's size; a
// smaller usable area (a 1366 x 768 laptop under a top bar, a 1080-pixel
// screen at 150 %) gets a window that fits it and scrolls to every key.
TEST_F(MainTest, TheWindowFitsTheUsableAreaAndScrollsTheRest) {
  testing::fixedscreens screens;
  window = std::make_unique<main>(sr, settings, boxes, &screens);
  wire();
  window->openkeys();
  window->show();
  const int menu = window->menuBar()->height();
  struct row {
    screenrect area;
    bool scrolls[layouts::kModels];
  };
  const row rows[] = {
      {{0, 22, 1920, 1178}, {false, false, false, false, false}},
      {{0, 27, 1280, 650}, {false, true, true, true, true}},  // a title bar less than 720
      {{0, 0, 600, 400}, {true, true, true, true, true}},
  };
  for (const auto& r : rows) {
    screens.area = r.area;
    for (int model = 0; model < layouts::kModels; ++model) {
      window->Setkbd(model);
      QCoreApplication::processEvents();
      SCOPED_TRACE("area " + std::to_string(r.area.width) + "x" + std::to_string(r.area.height) +
                   " model " + std::to_string(model));
      const QScrollArea* view = window->panelview();
      const QSize panel = window->panel()->size();
      const QSize shown = view->viewport()->size();
      EXPECT_LE(window->frameGeometry().height(), r.area.height);
      EXPECT_LE(window->frameGeometry().width(), r.area.width);
      if (!r.scrolls[model]) {
        EXPECT_EQ(shown, panel);
        EXPECT_EQ(window->size(), QSize(panel.width(), panel.height() + menu));
        EXPECT_FALSE(view->verticalScrollBar()->isVisible());
        EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
        continue;
      }
      // Every pixel of the panel can be scrolled into view.
      EXPECT_EQ(view->verticalScrollBar()->maximum(), std::max(0, panel.height() - shown.height()));
      EXPECT_EQ(view->horizontalScrollBar()->maximum(), std::max(0, panel.width() - shown.width()));
      EXPECT_GT(view->verticalScrollBar()->maximum() + view->horizontalScrollBar()->maximum(), 0);
    }
  }
}

// Until a model is chosen the display rectangle is hidden and its cells sit
// on the window's own background: their text must read there, dimmed or not.
TEST_F(MainTest, TheDisplayReadsBeforeAModelIsChosen) {
  const auto colourof = [](const QLabel* cell) {
    return cell->palette().color(QPalette::WindowText).rgb() & 0xFFFFFF;
  };
  const uint32_t background = window->palette().color(QPalette::Window).rgb() & 0xFFFFFF;
  for (const bool dim : {false, true}) {
    window->setdimmed(dim);
    for (int c = 0; c < controlset::kCells; ++c) {
      EXPECT_GE(contrast(colourof(window->Line1(c)), background), 4.5)
          << "dimmed " << dim << " cell " << c;
    }
  }
  // On the display the cells are white again, and dimmed as described.
  window->Setkbd(0);
  EXPECT_EQ(colourof(window->Line1(0)), dimmed(0xFFFFFF).rgb() & 0xFFFFFF);
  window->setdimmed(false);
  EXPECT_EQ(colourof(window->Line1(0)), 0xFFFFFFu);
}

}  // namespace
}  // namespace kx90

namespace kx90 {
namespace {

QWidget* focused() {
  return QApplication::focusWidget();
}

// A keyboard-only run: Tab reaches every shown key once, row by row, and
// Space held on one sends its press and its release, as a click does.
TEST_F(MainTest, KeyboardOnlyTabReachesEveryKeyAndSpacePressesIt) {
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  for (int model = 0; model < layouts::kModels; ++model) {
    SCOPED_TRACE(model);
    window->Setkbd(model);
    int shown = 0;
    for (int i = 0; i < controlset::kMacroKeys; ++i) shown += window->macrokey(i)->isVisible();
    for (int i = 0; i < controlset::kNumKeys; ++i) shown += window->numbk(i)->isVisible();
    if (focused()) focused()->clearFocus();

    std::vector<QWidget*> order;
    for (int i = 0; i < shown; ++i) {
      QTest::keyClick(focused() ? focused() : window.get(), Qt::Key_Tab);
      order.push_back(focused());
    }
    EXPECT_EQ(std::set<QWidget*>(order.begin(), order.end()).size(), size_t(shown));
    // Read as text is: each step goes right along the row or down to the next.
    for (size_t i = 1; i < order.size(); ++i) {
      const QPoint a = order[i - 1]->pos();
      const QPoint b = order[i]->pos();
      EXPECT_TRUE(b.x() > a.x() || b.y() > a.y()) << "step " << i;
    }
    QTest::keyClick(focused(), Qt::Key_Tab);  // round to the first again
    EXPECT_EQ(focused(), order.front());
    QTest::keyClick(focused(), Qt::Key_Backtab);
    EXPECT_EQ(focused(), order.back());
  }

  window->Setkbd(1);
  window->macrokey(0)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(focused(), Qt::Key_Right);
  QTest::keyClick(focused(), Qt::Key_Down);  // from the top row into the numbers' block
  auto* key = qobject_cast<macrok*>(focused());
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->Name, "numbk");
  EXPECT_TRUE(key->focusframeshown());
  // The keys' own frames, press and (with a LED) release, as the timer sends them.
  const auto keyframes = [&](const std::function<void()>& down, const std::function<void()>& up) {
    window->controller().tmode = panelcontroller::kIdle;
    link.frames.clear();
    down();
    window->controller().Timer1_Action();
    up();
    QTest::qWait(macrok::kRepeatGap * 2);  // a key's release waits for a repeat that never comes
    window->controller().Timer1_Action();
    std::vector<std::string> own;
    for (const auto& f : link.frames)
      if (f.rfind("02 B8 ", 0) == 0) own.push_back(f);
    return own;
  };
  QTest::keyClick(focused(), Qt::Key_Up);  // back to a key with a LED
  auto* lit = qobject_cast<macrok*>(focused());
  ASSERT_NE(lit, nullptr);
  EXPECT_EQ(lit->Name, "macrokey");
  for (macrok* k : {key, lit}) {
    SCOPED_TRACE(k->settingsname());
    const auto bykeyboard = keyframes([k] { QTest::keyPress(k, Qt::Key_Space); },
                                      [k] { QTest::keyRelease(k, Qt::Key_Space); });
    const auto bymouse =
        keyframes([k] { QTest::mousePress(k, Qt::LeftButton, {}, QPoint(10, 10)); },
                  [k] { QTest::mouseRelease(k, Qt::LeftButton, {}, QPoint(10, 10)); });
    ASSERT_FALSE(bykeyboard.empty());
    EXPECT_EQ(bykeyboard, bymouse);
    const std::string number = testing::tohex(std::vector<uint8_t>{uint8_t(k->Index)});
    EXPECT_EQ(bykeyboard[0].substr(0, 11), "02 B8 " + number + " 00");
    EXPECT_EQ(bykeyboard.size(), k->fled ? 2u : 1u);
  }
}

}  // namespace
}  // namespace kx90
