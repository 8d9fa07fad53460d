// The whole program against the keyboard emulator: a macro chosen in the
// editor through a key's contextual click reaches the keyboard's key table.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <algorithm>

#include "e2e/appfixture.h"

namespace kx90 {
namespace {

using testing::framesof;
using testing::waitfor;

struct MacroE2e : testing::appfixture {
  std::string line() { return program->watch().line().text().toStdString(); }

  // Right-clicks the key and, in the open editor, picks the row of code
  // (or none) and presses OK, or Cancel when ok is false.
  void choose(macrok& key, int code, bool ok) {
    macrow& editor = program->macroeditor();
    bool ran = false;
    QTimer::singleShot(0, &editor, [&] {
      ran = editor.isVisible();
      QTreeWidget* list = editor.list();
      for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(0).toInt() == code) {
          list->scrollToItem(list->topLevelItem(i));
          const QRect at = list->visualItemRect(list->topLevelItem(i));
          QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
          break;
        }
      }
      (ok ? editor.okbutton() : editor.cancelbutton())->click();
    });
    QTest::mouseClick(&key, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_TRUE(ran);
  }
  size_t keywrites(int key) {
    const auto frames = framesof(keyboard->heard);
    const std::string start = "03 B1 01 " + testing::tohex(std::vector<uint8_t>{uint8_t(key)});
    return std::count_if(frames.begin(), frames.end(),
                         [&](const std::string& f) { return f.rfind(start, 0) == 0; });
  }
};

TEST_F(MacroE2e, AMacroChosenInTheEditorReachesTheKeyboardsKeyTable) {
  start(0);
  ASSERT_TRUE(settled());
  macrow& editor = program->macroeditor();
  editor.Add2class("201\tE2E one\tFirst test macro\tred\t65", 0);
  editor.Add2class("202\tE2E two\tSecond test macro\tBlue\t66", 0);
  editor.Setgroup();
  auto& panel = program->mainwindow();
  macrok& key = *panel.macrokey(3);
  ASSERT_EQ(key.tag, 3);  // read from the keyboard at start-up

  choose(key, 202, true);
  EXPECT_EQ(key.tag, 202);
  EXPECT_EQ(key.caption, editor.getcaption(202));
  EXPECT_TRUE(waitfor([&] { return keyboard->keyboard.block(1)[3] == 202; }));
  EXPECT_EQ(keywrites(3), 1u);
  EXPECT_TRUE(waitfor([&] { return line().ends_with("Wrote key 3, checked"); }, 2000)) << line();

  // Cancel leaves the key and the keyboard alone.
  choose(key, 201, false);
  EXPECT_EQ(key.tag, 202);
  testing::spin(200);
  EXPECT_EQ(keyboard->keyboard.block(1)[3], 202);
  EXPECT_EQ(keywrites(3), 1u);
  EXPECT_TRUE(boxes.texts.empty());
}

// The key is read back after the editor's write: a keyboard that kept its
// old code shows it on the panel and says so; one that is silent, or no port
// at all, is never taken for having the new code.
TEST_F(MacroE2e, TheEditorsKeyIsReadBackAndWhatTheKeyboardHoldsShown) {
  faults.stuckKeys = {3};
  startlinked(0);
  ASSERT_TRUE(settled());
  program->macroeditor().Add2class("202\tE2E two\tSecond test macro\tBlue\t66", 0);
  program->macroeditor().Setgroup();
  macrok& key = *program->mainwindow().macrokey(3);
  choose(key, 202, true);
  EXPECT_TRUE(waitfor([&] { return line().ends_with("Wrote key 3: key 3 differs"); }, 2000))
      << line();
  EXPECT_EQ(key.tag, 3);
  EXPECT_EQ(program->settings().getint(key.settingsname()), 3);

  keyboard->pause();
  choose(*program->mainwindow().macrokey(4), 202, true);
  EXPECT_TRUE(
      waitfor([&] { return line().ends_with("Sent key 4 \u2014 keyboard not answering"); }, 2000))
      << line();

  keyboard->hangup();
  ASSERT_TRUE(waitfor([&] { return line().find("Port lost") != std::string::npos; }, 3000));
  choose(*program->mainwindow().macrokey(5), 202, true);
  EXPECT_TRUE(
      waitfor([&] { return line().find("Write key 5: no port") != std::string::npos; }, 1000))
      << line();
  EXPECT_EQ(program->mainwindow().macrokey(5)->tag, 202);
  EXPECT_TRUE(program->mainwindow().controller().keysunwritten);
  // Changed on the panel, not loaded from a file: the status says which.
  EXPECT_TRUE(waitfor([&] { return line().ends_with("Keys changed, not written"); }, 1000))
      << line();
  EXPECT_TRUE(boxes.texts.empty());
}

}  // namespace
}  // namespace kx90
