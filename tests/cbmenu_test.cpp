/*
 * Checks cbmenu, a caption bar over a grid of choice cells for one setting. setmenu reads a
 * tab-separated line holding an offset, a caption, a reserved field and the choices, then asks the
 * owner's getvalue for the current choice. A click on a different cell tells setvalue and lights
 * that cell. The fixture records every offset asked and every offset and value told, and answers
 * 2, so the third choice starts out current. Layout checks use the 676 x 58 size. With four
 * choices the cells come out 157 wide: (676 - 3*12 - 12) / 4, starting at x 6 + i*(157 + 12).
 */
#include "setup/cbmenu.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/fakes.h"

namespace kx90 {
namespace {

using testing::recordingboxes;

constexpr uint32_t kLit = 0xC5FFC5;
constexpr uint32_t kOff = 0xD5D5D5;
constexpr uint32_t kBar = 0x7F7F7F;
constexpr uint32_t kCellBorder = 0x808080;

uint32_t px(const QImage& image, int x, int y) {
  return image.pixel(x, y) & 0xFFFFFF;
}

// Anti-aliased label text has no single colour, so any pixel with every channel below 0x60 counts
// as ink.
bool dark(const QImage& image, int x, int y) {
  const QColor c = image.pixelColor(x, y);
  return c.red() < 0x60 && c.green() < 0x60 && c.blue() < 0x60;
}

struct CbmenuTest : ::testing::Test {
  recordingboxes boxes;
  cbmenu menu{boxes};
  std::vector<int> asked;
  std::vector<std::pair<int, int>> told;
  uint8_t answer = 2;
  int opened = 0;

  void SetUp() override {
    menu.windowdefaults();
    menu.resize(676, 58);
    menu.xopen = [this] { ++opened; };
    menu.getvalue = [this](uint8_t offset) {
      asked.push_back(offset);
      return answer;
    };
    menu.setvalue = [this](uint8_t offset, uint8_t value) { told.emplace_back(offset, value); };
    menu.Event_Open();
    menu.setmenu("16\tBaud Rate\t0\t1200\t2400\t4800\t9600");
  }
  QImage shot() { return menu.grab().toImage(); }
  void click(Qt::MouseButton button, int x, int y) {
    QTest::mouseClick(&menu, button, {}, QPoint(x, y));
  }
};

TEST_F(CbmenuTest, OpenAndFillFromAMenuLine) {
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(asked, std::vector<int>{16});
  EXPECT_EQ(menu.offset, 16);
  EXPECT_EQ(menu.itemindex, 2);
  EXPECT_EQ(menu.caption, "Baud Rate");
  EXPECT_EQ(menu.array1, (std::vector<std::string>{"1200", "2400", "4800", "9600"}));
  // Four choices give colmax 0 and a single row. Ten choices give colmax 6 and two rows.
  EXPECT_EQ(menu.colmax, 0);
  EXPECT_EQ(menu.rowcount, 1);

  menu.setmenu("300\tMany\t0\ta\tb\tc\td\te\tf\tg\th\ti\tj");
  // 300 & 0xFF = 44, while the menu itself keeps the full 300.
  EXPECT_EQ(asked.back(), 44);  // the owner sees the offset's low eight bits
  EXPECT_EQ(menu.offset, 300);
  EXPECT_EQ(menu.colmax, 6);
  EXPECT_EQ(menu.rowcount, 2);

  menu.getvalue = nullptr;
  // Without a getvalue, the current choice is the first.
  menu.setmenu("5\tNo owner\t0\tx\ty");
  EXPECT_EQ(menu.itemindex, 0);
}

TEST_F(CbmenuTest, AnOwnerThatRefusesTheOffsetLeavesTheMenuAsItWas) {
  menu.getvalue = [](uint8_t) -> uint8_t { throw std::out_of_range("offset"); };
  // Caption, offset and choices are unchanged after the throw, so the owner is asked before
  // anything is overwritten.
  EXPECT_THROW(menu.setmenu("99\tOther\t0\ta\tb"), std::out_of_range);
  EXPECT_EQ(menu.caption, "Baud Rate");
  EXPECT_EQ(menu.offset, 16);
  EXPECT_EQ(menu.array1.size(), 4u);
}

TEST_F(CbmenuTest, DrawsBarCellsAndFrame) {
  const QImage image = shot();
  // Cells 157 x 26 at x 6, 175, 344, 513 and y 26; the third is current.
  EXPECT_EQ(px(image, 6 + 40, 26 + 3), kOff);
  EXPECT_EQ(px(image, 344 + 40, 26 + 3), kLit);
  EXPECT_EQ(px(image, 513 + 40, 26 + 3), kOff);
  for (const QPoint p : {QPoint(6, 40), QPoint(162, 40), QPoint(40, 26), QPoint(40, 51),
                         QPoint(344, 30), QPoint(500, 51)}) {
    EXPECT_EQ(px(image, p.x(), p.y()), kCellBorder) << p.x() << "," << p.y();
  }
  // x 163 = 6 + 157 is the first pixel of the 12-pixel gap between cells. The gap is neither
  // border nor cell.
  EXPECT_NE(px(image, 163, 40), kCellBorder);  // gap between cells
  EXPECT_NE(px(image, 163, 40), kOff);
  // The bar, and the 2-pixel frame in the bar colour around the whole control.
  EXPECT_EQ(px(image, 100, 5), kBar);
  EXPECT_EQ(px(image, 100, 19), kBar);
  for (const QPoint p : {QPoint(0, 40), QPoint(1, 40), QPoint(675, 40), QPoint(674, 40),
                         QPoint(300, 57), QPoint(300, 56)}) {
    EXPECT_EQ(px(image, p.x(), p.y()), kBar) << p.x() << "," << p.y();
  }
  // The frame is exactly two pixels thick: x 0 and 1 are bar colour, and x 2 is not.
  EXPECT_NE(px(image, 2, 40), kBar);
  EXPECT_NE(px(image, 300, 55), kBar);
  EXPECT_NE(px(image, 0, 0), kBar);  // corner size 6 rounds the frame

  // Without the cell border, the cell's left edge shows the body colour.
  menu.bborder = false;
  EXPECT_EQ(px(shot(), 6, 40), kOff);
}

TEST_F(CbmenuTest, TwoRowMenusFillTheFirstRowFirst) {
  menu.resize(676, 100);
  menu.setmenu("1\tTen\t0\t0\t1\t2\t3\t4\t5\t6\t7\t8\t9");
  const QImage image = shot();
  // Six columns separated by 12-pixel gaps. Choice 9 lies in row 2, column 3 (9 = 6 + 3), and
  // column 4 of that row stays empty.
  const int xw = (676 - 5 * 12 - 12) / 6;  // 100; rows 28 high at y 26 and 66
  EXPECT_EQ(px(image, 2 * (xw + 12) + 6 + 3, 26 + 3), kLit);
  EXPECT_EQ(px(image, 3 * (xw + 12) + 6 + 3, 66 + 3), kOff);  // choice 9
  EXPECT_NE(px(image, 4 * (xw + 12) + 6 + 3, 66 + 3), kOff);  // no choice 10
}

TEST_F(CbmenuTest, AClickOnAnotherChoiceReportsItOnce) {
  // x 176 lies in the second cell, which spans x 175 to 331, so value 1 is told for offset 16.
  click(Qt::LeftButton, 6 + 157 + 13, 40);
  EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{16, 1}}));
  EXPECT_EQ(menu.itemindex, 1);
  EXPECT_EQ(px(shot(), 175 + 40, 29), kLit);

  // A click on the current cell, on a gap, on the bar or with the middle button tells nothing and
  // changes nothing.
  click(Qt::LeftButton, 175 + 40, 40);     // already current
  click(Qt::LeftButton, 6 + 157 + 5, 40);  // gap
  click(Qt::LeftButton, 100, 10);          // bar
  click(Qt::MiddleButton, 513 + 40, 40);
  EXPECT_EQ(told.size(), 1u);
  EXPECT_EQ(menu.itemindex, 1);

  click(Qt::RightButton, 513 + 40, 40);  // the contextual click picks too
  EXPECT_EQ(told.back(), (std::pair<int, int>{16, 3}));
  EXPECT_EQ(px(shot(), 513 + 40, 29), kLit);

  menu.offset = 300;
  click(Qt::LeftButton, 6 + 10, 40);
  // With offset 300, the owner is told 44. x 16 is in the first cell, so the value is 0.
  EXPECT_EQ(told.back(), (std::pair<int, int>{44, 0}));
}

TEST_F(CbmenuTest, ClicksAreLaidOutByTheSizeAtTheClick) {
  // At width 1000 the cells are (1000 - 36 - 12) / 4 = 238 wide and span x 6 to 243. The size at
  // the moment of the click decides which cell x 200 hits.
  menu.resize(1000, 58);  // cells of 238; x 200 lies in the first, not in the gap
  EXPECT_EQ(menu.Event_MouseDown(200, 40), false);
  EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{16, 0}}));
}

TEST_F(CbmenuTest, AChoiceTheOwnerRefusesIsNotLit) {
  menu.setvalue = [](uint8_t, uint8_t) { throw std::out_of_range("offset"); };
  EXPECT_THROW(menu.Event_MouseDown(6 + 10, 40), std::out_of_range);
  // The index stays 2, so a choice becomes current only after the owner has accepted it.
  EXPECT_EQ(menu.itemindex, 2);
}

TEST_F(CbmenuTest, CaptionJustifyAndColourSetters) {
  // A caption that differs only in letter case is ignored.
  menu.Setcaption("BAUD RATE");
  EXPECT_EQ(menu.caption, "Baud Rate");
  menu.Setcaption("Parity");
  EXPECT_EQ(menu.caption, "Parity");

  // Justify 3 is refused with a message listing the allowed values, and justify stays at 1.
  // Setting 2 twice shows no further message.
  menu.Setjustify(3);
  EXPECT_EQ(menu.justify, 1);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"0=Left, 1=center, 2=right"});
  menu.Setjustify(2);
  menu.Setjustify(2);
  EXPECT_EQ(menu.justify, 2);
  EXPECT_EQ(boxes.texts.size(), 1u);

  menu.setfcolor(0x112233);
  // The bar's colour follows setfcolor.
  EXPECT_EQ(px(shot(), 100, 5), 0x112233u);
}

TEST_F(CbmenuTest, ClrmenuLeavesABarWithoutCaptionOrCells) {
  menu.setmenu("1\tTen\t0\t0\t1\t2\t3\t4\t5\t6\t7\t8\t9");
  menu.Clrmenu();
  EXPECT_TRUE(menu.array1.empty());
  EXPECT_EQ(menu.caption, "");
  EXPECT_EQ(menu.colmax, 0);
  EXPECT_EQ(menu.rowcount, 1);
  const QImage image = shot();
  // Every pixel of the bar row is bar colour, so no caption was drawn. No pixel of the cell row is
  // cell colour, so no cell was drawn.
  for (int x = 2; x < 674; ++x) {
    ASSERT_EQ(px(image, x, 10), kBar) << x;  // no caption on the bar
    ASSERT_NE(px(image, x, 40), kOff) << x;
  }
  EXPECT_FALSE(menu.Event_MouseDown(100, 40));
  EXPECT_TRUE(told.empty());

  menu.Add2array("One");
  // Addstr splits on the tab and trims the part after it.
  menu.Addstr("Two\t Three ");  // the remainder after a tab is trimmed
  EXPECT_EQ(menu.array1, (std::vector<std::string>{"One", "Two", "Three"}));
}

// The lowest row of label ink in the first cell: the label's last baseline less one.
std::optional<int> lowestink(const QImage& image, int left, int right) {
  // Scans upward from three pixels above the bottom, which skips the frame, and stops above the
  // caption bar. The first row holding ink is the one returned.
  for (int y = image.height() - 3; y > 20; --y) {
    for (int x = left; x < right; ++x) {
      if (dark(image, x, y)) return y;
    }
  }
  return std::nullopt;
}

TEST_F(CbmenuTest, LabelsBreakOntoTwoOrThreeLines) {
  menu.Textfont = "tahoma";
  menu.textsize = 12;
  menu.bborder = false;
  // One cell, 120 - 12 = 108 wide. The label's first baseline is 26 + 29 + 5 = 60.
  menu.resize(120, 90);  // one cell, 108 wide, 58 high from y 26: label baseline 26 + 29 + 5
  const int baseline = 60;
  struct row {
    std::string label;
    int last;
  };
  // Each extra label line moves the last baseline 7 pixels down. A backslash forces a second line.
  // A long unbroken word and three spaced words each end on a third line.
  for (const row& r : std::vector<row>{{"HELL", baseline},
                                       {"HE\\LL", baseline + 7},
                                       {"HHHHHHHHHHHHHHHHHHHH", baseline + 14},
                                       {"HEHEHEHE HEHEHEHE HEHEHEHE", baseline + 14}}) {
    SCOPED_TRACE(r.label);
    menu.array1 = {r.label};
    EXPECT_EQ(lowestink(shot(), 8, 110), r.last - 1);
  }
}

}  // namespace
}  // namespace kx90
