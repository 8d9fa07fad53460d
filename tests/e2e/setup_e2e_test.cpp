// The setup window in the whole program against the keyboard emulator, with
// the definitions file we ship: the menus show what the keyboard holds after
// a configuration read, and a click changes the keyboard's block.
#include <gtest/gtest.h>

#include <QTest>

#include "e2e/appfixture.h"
#include "setup/menulayout.h"

namespace kx90 {
namespace {

using testing::waitfor;

struct SetupE2e : testing::appfixture {
  Configw& setup() { return program->setup(); }

  // Opens the window from the View menu and waits for the read it starts.
  void opensetup() {
    program->ViewSetupMenu_Action();
    ASSERT_TRUE(setup().isVisible());
    ASSERT_TRUE(readended());
  }
  bool readended() {
    return waitfor(
        [&] { return program->mainwindow().controller().tmode == panelcontroller::kIdle; });
  }

  void clickchoice(int menu, int choice) {
    cbmenu* m = setup().cmb(menu);
    const auto grid = m->grid();
    const auto cell = menulayout::originof(grid, choice);
    QTest::mouseClick(m, Qt::LeftButton, {},
                      QPoint(cell.left + grid.xw / 2, cell.top + grid.yh / 2));
  }

  // Every menu lights the value the keyboard holds in block at its offset.
  bool menusshow(int block) {
    const auto held = keyboard->keyboard.block(block);
    for (int i = 0; i < 5; ++i) {
      const cbmenu* m = setup().cmb(i);
      if (m->caption.empty() || m->itemindex != held[m->offset]) return false;
    }
    return true;
  }
};

TEST_F(SetupE2e, MenusShowWhatTheKeyboardHolds) {
  start(0);
  ASSERT_TRUE(settled());
  EXPECT_EQ(setup().Lversion()->text(), "KX-90 setup definitions V1.04");
  opensetup();
  EXPECT_EQ(setup().cmb(0)->caption, "Key Click");
  EXPECT_TRUE(waitfor([&] { return menusshow(0); }));  // "Unit" reads block 0
  QTest::mouseClick(setup().cbk(3), Qt::LeftButton);   // "Serial B" reads block 3
  EXPECT_EQ(setup().cmb(0)->caption, "Baud Rate");
  EXPECT_EQ(setup().cmb(0)->rowcount, 2);
  EXPECT_TRUE(menusshow(3));
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(SetupE2e, SerialAChangeReachesTheKeyboardAndComesBackWithTheNextRead) {
  start(0);
  ASSERT_TRUE(settled());
  opensetup();
  QTest::mouseClick(setup().cbk(2), Qt::LeftButton);  // "Serial A"
  ASSERT_TRUE(waitfor([&] { return menusshow(2); }));
  const int baud = setup().cmb(0)->offset;
  const uint8_t before = keyboard->keyboard.block(2)[baud];
  const uint8_t wanted = before == 7 ? 8 : 7;
  clickchoice(0, wanted);  // baud rate, second row
  EXPECT_TRUE(waitfor([&] { return keyboard->keyboard.block(2)[baud] == wanted; }));
  EXPECT_EQ(program->protocol().aconfig[baud], wanted);

  // Its menus read the copy of block 2, which only a read brings up to date.
  setup().Menuwrite();
  EXPECT_EQ(setup().cmb(0)->itemindex, before);
  program->mainwindow().controller().Readconfig();
  ASSERT_TRUE(readended());
  EXPECT_TRUE(waitfor([&] { return setup().cmb(0)->itemindex == wanted; }));
}

TEST_F(SetupE2e, LockingMacrosFromTheUnitMenuGuardsTheKeyWrite) {
  start(0);
  ASSERT_TRUE(settled());
  opensetup();
  ASSERT_EQ(keyboard->keyboard.block(0)[16], 1);
  setup().ScrollBar1()->setValue(setup().ScrollBar1()->maximum());
  cbmenu* lock = setup().cmb(4);
  ASSERT_EQ(lock->caption, "Macro Keys");
  EXPECT_EQ(lock->itemindex, 1);  // "Unlocked"
  clickchoice(4, 0);              // "Locked"
  EXPECT_TRUE(waitfor([&] { return keyboard->keyboard.block(0)[16] == 0; }));

  setup().kok()->click();
  EXPECT_FALSE(setup().isVisible() || setup().fvisible);
  program->mainwindow().controller().Readconfig();
  ASSERT_TRUE(readended());
  ASSERT_TRUE(settled());
  program->mainwindow().controller().Writekeys();
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Macro's Locked "});
}

}  // namespace
}  // namespace kx90
