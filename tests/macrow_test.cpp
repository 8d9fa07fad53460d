// The macro editor: its rows, its selection, its position, and a key given a
// macro through its contextual click.
#include "keys/macrow.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "link/q9serial.h"
#include "link/q9sr.h"
#include "panel/main.h"
#include "settings/config.h"
#include "shell/router.h"
#include "support/fakes.h"
#include "support/platformfakes.h"
#include "support/qtwait.h"

namespace kx90 {
namespace {

using testing::waitfor;

std::vector<std::string> cells(const QTreeWidgetItem* row) {
  std::vector<std::string> out;
  for (int c = 0; c < macrow::kColumns; ++c) out.push_back(row->text(c).toStdString());
  return out;
}

struct MacrowTest : ::testing::Test {
  testing::tempfolder folder;
  config settings{folder.path()};
  testing::fixedscreens screens;
  std::unique_ptr<macrow> editor;

  void SetUp() override {
    settings.initconfig("KX-90");
    editor = std::make_unique<macrow>(settings, screens);
  }
  void addmacros() {
    editor->Add2class("5\tPlay\tStart playback\tGreen\t80", 0);
    editor->Add2class("6\tStop\tStop playback\tred\t83", 1);
    editor->Add2class("5\tPlay again\tSecond five\tBlue", 0);
    editor->Add2class("8\tCue\tCue up\tYellow\t233", 2);
    editor->Add2class("9\tRec\tRecord\tTeal\t300", 0);
    editor->Add2class("10\tSpace\tBlank key\tGrey\t32", 0);
  }
  int selectedrow() const {
    const auto chosen = editor->list()->selectedItems();
    return chosen.isEmpty() ? -1 : editor->list()->indexOfTopLevelItem(chosen.front());
  }
};

TEST_F(MacrowTest, WindowAndListAsDesigned) {
  EXPECT_EQ(editor->windowTitle(), "Macro Key");
  EXPECT_EQ(editor->size(), QSize(600, 400));
  EXPECT_EQ(editor->minimumSize(), editor->maximumSize());
  EXPECT_FALSE(editor->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(editor->isHidden());
  EXPECT_EQ(editor->list()->geometry(), QRect(0, 0, 592, 353));
  EXPECT_EQ(editor->okbutton()->text(), "OK");
  EXPECT_EQ(editor->okbutton()->geometry(), QRect(520, 365, 60, 22));
  EXPECT_EQ(editor->cancelbutton()->text(), "Cancel");
  EXPECT_EQ(editor->cancelbutton()->geometry(), QRect(448, 365, 60, 22));
  EXPECT_EQ(editor->list()->selectionMode(), QAbstractItemView::SingleSelection);

  const QTreeWidgetItem* heads = editor->list()->headerItem();
  EXPECT_EQ(cells(heads),
            (std::vector<std::string>{"Cmd", "Index", "Caption", "Function", "Color", "SCKey"}));
  // The five given widths keep their proportions; the sixth column still shows its heading.
  const auto width = [&](int c) { return editor->list()->columnWidth(c); };
  EXPECT_NEAR(width(3) * 7.0 / 56, width(0), 1);
  EXPECT_NEAR(width(3) * 20.0 / 56, width(2), 1);
  EXPECT_NEAR(width(3) * 10.0 / 56, width(4), 1);
  const int last = editor->list()->header()->sectionSize(5);
  EXPECT_GE(last, editor->list()->header()->fontMetrics().horizontalAdvance("SCKey"));
  int total = 0;
  for (int c = 0; c < macrow::kColumns; ++c) total += editor->list()->header()->sectionSize(c);
  EXPECT_LE(total, editor->list()->width());
}

TEST_F(MacrowTest, RowsShowGroupZeroOnlyWithTheirCells) {
  editor->Setgroup();  // an empty list builds no rows
  EXPECT_EQ(editor->list()->topLevelItemCount(), 0);
  EXPECT_FALSE(editor->okbutton()->isEnabled());  // nothing to choose
  addmacros();
  EXPECT_EQ(editor->list()->topLevelItemCount(), 0);  // rows wait for Setgroup
  editor->Setgroup();
  const std::vector<std::vector<std::string>> want = {
      {"5", "1", "Play", "Start playback", "Green", "P"},
      {"5", "2", "Play again", "Second five", "Blue", ""},
      {"9", "3", "Rec", "Record", "Teal", ""},  // 300 is beyond one byte
      {"10", "4", "Space", "Blank key", "Grey", ""},
  };
  ASSERT_EQ(editor->list()->topLevelItemCount(), static_cast<int>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(cells(editor->list()->topLevelItem(static_cast<int>(i))), want[i]) << i;
  }
  // Lookups cover every group; codes beyond a byte never match.
  EXPECT_EQ(editor->getcaption(8), "Cue");
  EXPECT_EQ(editor->getcolor(6), "red");
  EXPECT_EQ(editor->getcaption(300), "300");
  EXPECT_EQ(editor->getcolor(300), "silver");

  editor->grouptype = 2;
  editor->Setgroup();
  ASSERT_EQ(editor->list()->topLevelItemCount(), 1);
  EXPECT_EQ(editor->list()->topLevelItem(0)->text(5), QString(QChar(233)));
}

TEST_F(MacrowTest, SetindexSelectsTheUpperRowOfACodeAndOtherwiseKeepsTheSelection) {
  addmacros();
  editor->Setgroup();
  EXPECT_FALSE(editor->okbutton()->isEnabled());  // nothing chosen yet
  editor->Setindex(42);
  EXPECT_EQ(selectedrow(), -1);
  editor->Setindex(5);
  EXPECT_EQ(selectedrow(), 0);
  EXPECT_TRUE(editor->okbutton()->isEnabled());
  editor->Setindex(9);
  EXPECT_EQ(selectedrow(), 2);
  for (int32_t code : {6, 8, 300, -1, 261, 42}) {  // other groups, beyond a byte, unknown
    editor->Setindex(code);
    EXPECT_EQ(selectedrow(), 2) << code;
  }
}

TEST_F(MacrowTest, PositionIsRestoredAndKeptBelowTheTopBarOfASingleScreen) {
  // A moved window ends below the usable top of a single screen and is stored there.
  editor->show();
  editor->move(50, 10);
  ASSERT_TRUE(waitfor([&] { return editor->y() == 22; }, 1000)) << editor->y();
  EXPECT_EQ(editor->x(), 50);
  EXPECT_EQ(settings.getint("macrow_left"), 50);
  EXPECT_EQ(settings.getint("macrow_top"), 22);
  editor->move(60, 200);
  ASSERT_TRUE(waitfor([&] { return settings.getint("macrow_top") == 200; }, 1000));
  EXPECT_EQ(settings.getint("macrow_left"), 60);

  // With two screens any top is kept.
  screens.screencount = 2;
  editor->move(70, 10);
  ASSERT_TRUE(waitfor([&] { return settings.getint("macrow_top") == 10; }, 1000));
  EXPECT_EQ(editor->y(), 10);
  editor->hide();

  // A new window takes the stored place, its top no higher than 30.
  settings.putint("macrow_left", -200);
  settings.putint("macrow_top", 12);
  const macrow again(settings, screens);
  EXPECT_EQ(again.pos(), QPoint(-200, 30));
  config fresh{folder.path() / "none"};
  fresh.initconfig("KX-90");
  const macrow design(fresh, screens);
  EXPECT_EQ(design.pos(), QPoint(macrow::kDesignLeft, macrow::kDesignTop));
}

// The panel with the editor wired in as the main window does it, over a
// serial port that records every byte.
struct EditingTest : MacrowTest {
  testing::fakeserial port;
  testing::recordingboxes boxes;
  std::unique_ptr<q9serial> link;
  std::unique_ptr<q9sr> sr;
  std::unique_ptr<main> window;
  std::unique_ptr<keyactions> actions;

  void SetUp() override {
    MacrowTest::SetUp();
    addmacros();
    editor->Setgroup();
    link = std::make_unique<q9serial>(port, settings, boxes);
    sr = std::make_unique<q9sr>(*link);
    window = std::make_unique<main>(*sr, settings, boxes);
    window->Timer1().stop();  // only the key's own frames go out
    actions = std::make_unique<keyactions>(*window, *editor);
    window->setkeyowner(actions.get());
    window->setmacros(*editor);
    window->openkeys();
    port.portnames();
    link->portopen(0);
    // Macros unlocked, as read from the keyboard.
    sr->goodconfig = true;
    sr->uconfig[16] = 1;
  }

  // Right-clicks the key while `inside` runs in the open editor.
  void contextclick(macrok& key, std::function<void()> inside) {
    bool ran = false;
    QTimer::singleShot(0, editor.get(), [&] {
      ran = editor->isVisible();
      inside();
    });
    // A case that leaves the editor open fails instead of hanging.
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [&] {
      ADD_FAILURE() << "the editor stayed open";
      editor->Cancel_Action();
    });
    rescue.start(3000);
    QTest::mouseClick(&key, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(editor->isHidden());
  }
  void clickrow(int row) {
    QTreeWidget* list = editor->list();
    list->scrollToItem(list->topLevelItem(row));
    const QRect at = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
  }
  static std::string keyframe(int key, int code) {
    frame f = {0x03, 0xB1, 0x01, static_cast<uint8_t>(key), static_cast<uint8_t>(code)};
    q9sr::appendsum(f);
    return testing::tohex(f);
  }
};

TEST_F(EditingTest, OkGivesTheKeyTheChosenMacroAndWritesItAtOnce) {
  struct editcase {
    const char* what;
    int32_t before;
    std::function<void(EditingTest&)> inside;
    int32_t after;
    bool written;
  };
  const std::vector<editcase> cases = {
      {"OK on another row", 9, [](EditingTest& t) { t.clickrow(1), t.editor->okbutton()->click(); },
       5, true},
      {"OK on the key's own row", 9, [](EditingTest& t) { t.editor->okbutton()->click(); }, 9,
       true},
      {"double click", 0,
       [](EditingTest& t) {
         QTreeWidget* list = t.editor->list();
         const QRect at = list->visualItemRect(list->topLevelItem(3));
         // A real double click: a click, then the second press as a double click.
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
         QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at.center());
       },
       10, true},
      {"Cancel after choosing", 9,
       [](EditingTest& t) { t.clickrow(0), t.editor->cancelbutton()->click(); }, 9, false},
      {"Escape after choosing", 9,
       [](EditingTest& t) { t.clickrow(0), QTest::keyClick(t.editor.get(), Qt::Key_Escape); }, 9,
       false},
  };
  macrok& key = *window->macrokey(3);
  for (const editcase& c : cases) {
    SCOPED_TRACE(c.what);
    key.settag(c.before);
    const std::string caption = key.caption;
    const uint32_t colour = key.bgcolor;
    port.written.clear();
    contextclick(key, [&] { c.inside(*this); });
    EXPECT_EQ(key.tag, c.after);
    EXPECT_EQ(settings.getint("macrokey3"), c.after);
    if (c.written) {
      EXPECT_EQ(testing::tohex(port.written), keyframe(3, c.after));
      EXPECT_EQ(key.caption, editor->getcaption(c.after));
      EXPECT_EQ(editor->keytag, c.after);
      EXPECT_TRUE(editor->okflag);
    } else {
      EXPECT_TRUE(port.written.empty());
      EXPECT_EQ(key.caption, caption);
      EXPECT_EQ(key.bgcolor, colour);
      EXPECT_FALSE(editor->okflag);
    }
  }
  // "Play again" (row 1) chose code 5, whose first entry gives the caption.
  key.settag(9);
  contextclick(key, [&] { clickrow(1), editor->okbutton()->click(); });
  EXPECT_EQ(key.caption, "Play");
  EXPECT_EQ(key.bgcolor, 0x00FF00u);
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(EditingTest, OkWithoutAChosenRowIsRefused) {
  macrok& key = *window->macrokey(4);
  key.settag(42);  // no row carries 42, and nothing was chosen before
  contextclick(key, [&] {
    EXPECT_FALSE(editor->okbutton()->isEnabled());
    editor->OK_Action();  // as if the button could be reached anyway
    EXPECT_TRUE(editor->isVisible());
    editor->cancelbutton()->click();
  });
  EXPECT_EQ(key.tag, 42);
  EXPECT_TRUE(port.written.empty());
}

}  // namespace
}  // namespace kx90
