// The whole program against the keyboard emulator over a pseudo-terminal:
// start-up traffic, and a click on a key that the keyboard answers.
#include <gtest/gtest.h>

#include <QTest>

#include "e2e/appfixture.h"

namespace kx90 {
namespace {

using testing::framesof;

using testing::waitfor;

using AppE2e = testing::appfixture;

TEST_F(AppE2e, StartUpReadsTheConfigurationThenPolls) {
  start(0);
  auto& pty = *keyboard;
  ASSERT_TRUE(waitfor([&] { return framesof(pty.heard).size() >= 18; }));
  const auto frames = framesof(pty.heard);
  std::vector<std::string> want;
  for (int block = 0; block < 4; ++block) {
    for (int offset = 0; offset < 32; offset += 8) {
      frame f = {0x02, 0xB2, static_cast<uint8_t>(block), static_cast<uint8_t>(offset)};
      q9sr::appendsum(f);
      want.push_back(testing::tohex(f));
    }
  }
  want.push_back("01 B9 01 BB");
  want.push_back("01 B9 02 BC");
  EXPECT_EQ(std::vector<std::string>(frames.begin(), frames.begin() + 18), want);
  // The first 32 key codes came in with block 1.
  EXPECT_TRUE(waitfor([&] { return program->mainwindow().macrokey(31)->tag == 31; }));
}

TEST_F(AppE2e, AClickReachesTheKeyboardAndItsReportLightsTheKey) {
  start(0);
  auto& pty = *keyboard;
  auto& panel = program->mainwindow();
  ASSERT_TRUE(waitfor([&] { return framesof(pty.heard).size() >= 18; }));
  macrok* key = panel.macrokey(3);
  QTest::mousePress(key, Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_EQ(panel.Lkey()->text(), "M3");
  ASSERT_TRUE(waitfor([&] { return pty.keyboard.ledLit(3); }, 100));  // within one tick
  QTest::mouseRelease(key, Qt::LeftButton, {}, QPoint(30, 30));
  key->setlit(false);  // forget the click's own toggle: the report must light it
  ASSERT_TRUE(waitfor([&] { return key->lit; }, 1000));
  EXPECT_EQ(program->preferences().isVisible(), false);
  ASSERT_TRUE(waitfor([&] { return panel.Line1(2)->text() == "Key 3"; }, 1000));
}

TEST_F(AppE2e, GraphicModelShowsTheTimecodeRegrouped) {
  start(2);
  auto& panel = program->mainwindow();
  EXPECT_EQ(panel.windowTitle(), "KX-VS");
  EXPECT_TRUE(waitfor([&] {
    return panel.Line1(2)->text().count(':') == 3 && panel.Line1(2)->text().size() == 11;
  }));
}

// A keyboard reply whose slice runs past its block: the handler's error is
// reported once and the link goes on dispatching every later frame.
TEST_F(AppE2e, AFrameThatFailsNeverStopsTheLink) {
  start(0);
  ASSERT_TRUE(settled());
  auto reply = [](std::vector<uint8_t> data) {
    frame f{static_cast<uint8_t>(0x10 | data.size()), 0xB2};
    f.insert(f.end(), data.begin(), data.end());
    q9sr::appendsum(f);
    return f;
  };
  auto& sr = program->protocol();
  keyboard->inject(reply({0, 60, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18}));
  ASSERT_TRUE(waitfor([&] { return !boxes.texts.empty(); }));
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"An OutOfBounds Exception error has occurred!"});
  EXPECT_EQ(sr.uconfig[60], 0x11);
  EXPECT_EQ(sr.uconfig[64], 0x15);

  keyboard->inject(reply({1, 0, 40, 41, 42, 43, 44, 45, 46, 47}));
  keyboard->inject(reply({0, 40, 1, 2, 3, 4, 5, 6, 7, 8}));
  frame revision{0x1A, 0xB3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  q9sr::appendsum(revision);
  keyboard->inject(revision);
  EXPECT_TRUE(waitfor([&] { return program->mainwindow().macrokey(7)->tag == 47; }));
  EXPECT_TRUE(waitfor([&] { return sr.uconfig[47] == 8; }));
  EXPECT_TRUE(waitfor(
      [&] { return program->preferences().mainrev()->text() == "main rev - 07 08 09 0A "; }));
  EXPECT_EQ(boxes.texts.size(), 1u);
  // Clicks still reach the keyboard and its reports still light the keys.
  macrok* key = program->mainwindow().macrokey(5);
  QTest::mouseClick(key, Qt::LeftButton, {}, QPoint(30, 30));
  key->setlit(false);
  EXPECT_TRUE(waitfor([&] { return key->lit; }, 2000));
}

}  // namespace
}  // namespace kx90
