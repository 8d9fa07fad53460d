#include "setup/menulayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kx90::menulayout {
namespace {

TEST(MenuLine, FieldsOffsetTitleReservedAndChoices) {
  struct row {
    std::string line;
    int32_t offset;
    std::string caption;
    std::vector<std::string> choices;
  };
  const std::vector<row> rows = {
      {"16\tTitle\t0\tFirst\tSecond", 16, "Title", {"First", "Second"}},
      {"3\tT\t0\t A ", 3, "T", {" A "}},        // a lone last choice keeps its blanks
      {"3\tT\t0\t A \tB", 3, "T", {"A", "B"}},  // split choices are trimmed
      {"3\tT\t0\tA\t\tB", 3, "T", {"A", "", "B"}},
      {"3\tT\t0\tA\t \t B ", 3, "T", {"A", "", "B"}},
      {"3\tT\t0\tA\t", 3, "T", {"A"}},  // a closing tab adds nothing
      {"300\tWide\t7\tx", 300, "Wide", {"x"}},
      {"12 bytes\t Padded \t9\tx", 12, "Padded", {"x"}},
      {"none\tT\t0\tx", 0, "T", {"x"}},
      {"5\tNo choices", 5, "No choices", {}},
      {"", 0, "", {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    const menudef def = parsemenuline(r.line);
    EXPECT_EQ(def.offset, r.offset);
    EXPECT_EQ(def.caption, r.caption);
    EXPECT_EQ(def.choices, r.choices);
  }
}

TEST(MenuShape, NineChoicesInOneRowTenOrMoreInTwo) {
  struct row {
    int32_t count, colmax, rowcount;
  };
  for (const row r : std::vector<row>{{0, 0, 1},
                                      {1, 0, 1},
                                      {4, 0, 1},
                                      {9, 0, 1},
                                      {10, 6, 2},
                                      {11, 6, 2},
                                      {12, 7, 2},
                                      {13, 7, 2},
                                      {30, 16, 2}}) {
    SCOPED_TRACE(r.count);
    const menushape s = shapefor(r.count);
    EXPECT_EQ(s.colmax, r.colmax);
    EXPECT_EQ(s.rowcount, r.rowcount);
    // The grid the drawing uses agrees with the shape the owner sizes the menu by.
    const menugrid g = gridfor(676, 94, 20, r.count, s.colmax);
    EXPECT_EQ(g.rows, r.rowcount);
    EXPECT_EQ(g.columns, r.colmax > 0 ? r.colmax : r.count);
  }
}

TEST(MenuGrid, CellSizesAndOrigins) {
  const menugrid four = gridfor(676, 58, 20, 4, 0);
  EXPECT_EQ(four.xw, 157);
  EXPECT_EQ(four.yh, 26);
  const std::vector<int32_t> lefts = {6, 175, 344, 513};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(originof(four, i).left, lefts[i]);
    EXPECT_EQ(originof(four, i).top, 26);
  }
  EXPECT_EQ(labelbaseline(four, 0), 26 + 13 + 5);

  // Ten choices: 6 columns, two rows of (100 - 20 - 12 - 12) / 2 = 28.
  const menugrid ten = gridfor(676, 100, 20, 10, 6);
  EXPECT_EQ(ten.xw, (676 - 5 * 12 - 12) / 6);
  EXPECT_EQ(ten.yh, 28);
  EXPECT_EQ(originof(ten, 5).left, 5 * (12 + ten.xw) + 6);
  EXPECT_EQ(originof(ten, 5).top, 26);
  EXPECT_EQ(originof(ten, 6).left, 6);
  EXPECT_EQ(originof(ten, 6).top, 26 + 12 + 28);
  EXPECT_EQ(originof(ten, 9).left, 3 * (12 + ten.xw) + 6);

  const menugrid nine = gridfor(676, 58, 20, 9, 0);
  EXPECT_EQ(nine.columns, 9);
  EXPECT_EQ(nine.xw, (676 - 8 * 12 - 12) / 9);

  const menugrid none = gridfor(676, 58, 20, 0, 0);
  EXPECT_EQ(none.columns, 0);
  EXPECT_EQ(none.xw, 0);
}

TEST(MenuHitTest, CellsGapsAndMargins) {
  const menugrid four = gridfor(676, 58, 20, 4, 0);  // cells 157 wide from x 6, 26 high from y 26
  struct row {
    int32_t x, y;
    std::optional<int32_t> want;
  };
  for (const row r : std::vector<row>{
           {7, 40, 0},
           {162, 40, 0},             // the cell's last pixel
           {6, 40, std::nullopt},    // on the margin
           {0, 40, std::nullopt},    // on the frame
           {163, 40, std::nullopt},  // gap after the first cell
           {6 + 157 + 5, 40, std::nullopt},
           {175, 40, std::nullopt},  // the gap ends one past the drawn cell's edge
           {6 + 157 + 13, 40, 1},
           {600, 40, 3},
           {675, 40, std::nullopt},   // right margin
           {5000, 40, std::nullopt},  // right of the last column
           {100, 26, std::nullopt},   // top edge of the cells counts as margin
           {100, 27, 0},
           {100, 51, 0},
           {100, 52, std::nullopt},
           {100, 10, std::nullopt},  // on the bar
       }) {
    SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y));
    EXPECT_EQ(hittest(four, 4, r.x, r.y), r.want);
  }
}

TEST(MenuHitTest, TwoRowsAndEmptyCells) {
  const menugrid ten = gridfor(676, 100, 20, 10, 6);  // rows at y 26 and 66, 28 high
  const int32_t col3 = originof(ten, 3).left + 10;
  const int32_t col4 = originof(ten, 4).left + 10;
  EXPECT_EQ(hittest(ten, 10, col3, 40), 3);
  EXPECT_EQ(hittest(ten, 10, col3, 80), 9);
  EXPECT_EQ(hittest(ten, 10, col4, 80), std::nullopt);  // an empty cell after the last choice
  EXPECT_EQ(hittest(ten, 10, col3, 60), std::nullopt);  // between the rows
  EXPECT_EQ(hittest(ten, 10, col3, 66), std::nullopt);
  EXPECT_EQ(hittest(ten, 10, col3, 67), 9);
  EXPECT_EQ(hittest(ten, 10, col3, 200), std::nullopt);  // below the last row
}

// The arrows walk the same cells the clicks hit: across in order, down and up by a column.
TEST(MenuSteps, ArrowsMoveAcrossAndBetweenRows) {
  const menugrid ten = gridfor(676, 100, 20, 10, 6);  // choices 0-5 above 6-9
  const menugrid four = gridfor(676, 58, 20, 4, 0);   // one row
  struct Case {
    const menugrid* grid;
    int32_t count, from, across, down;
    std::optional<int32_t> want;
  };
  const std::vector<Case> cases = {
      {&ten, 10, 5, 1, 0, 6},
      {&ten, 10, 6, -1, 0, 5},
      {&ten, 10, 9, 1, 0, std::nullopt},
      {&ten, 10, 0, -1, 0, std::nullopt},
      {&ten, 10, 3, 0, 1, 9},
      {&ten, 10, 9, 0, -1, 3},
      {&ten, 10, 4, 0, 1, std::nullopt},  // no choice below
      {&ten, 10, 2, 0, -1, std::nullopt},
      {&four, 4, 1, 0, 1, std::nullopt},
      {&four, 4, 1, 0, -1, std::nullopt},
      {&four, 4, 2, 1, 0, 3},
      {&four, 0, 0, 1, 0, std::nullopt},   // an empty menu
      {&four, 4, 7, -1, 0, std::nullopt},  // a cursor left behind by a shorter menu
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(c.across) + "," +
                 std::to_string(c.down));
    EXPECT_EQ(stepchoice(*c.grid, c.count, c.from, c.across, c.down), c.want);
  }
}

TEST(MenuHitTest, GridsWithoutRoomTakeNoClicksAndEndTheirWalk) {
  // Cells of negative width would make the column walk step backwards for ever.
  for (const int32_t width : {0, 10, 48}) {
    SCOPED_TRACE(width);
    const menugrid g = gridfor(width, 58, 20, 4, 0);
    EXPECT_EQ(hittest(g, 4, 30, 40), std::nullopt);
  }
  const menugrid flat = gridfor(676, 0, 20, 4, 0);
  EXPECT_EQ(hittest(flat, 4, 30, 40), std::nullopt);
  EXPECT_EQ(hittest(gridfor(676, 58, 20, 0, 0), 0, 30, 40), std::nullopt);
}

TEST(MenuText, Placements) {
  EXPECT_EQ(placex(0, 100, 200, 50), 110);
  EXPECT_EQ(placex(1, 100, 200, 50), 175);
  EXPECT_EQ(placex(1, 100, 200, 51), 174);  // 74.5 loses its fraction
  EXPECT_EQ(placex(1, 100, 40, 45), 98);    // -2.5 toward zero: -2
  EXPECT_EQ(placex(2, 100, 200, 50), 235);
  EXPECT_EQ(placex(3, 100, 200, 50), 100);
  EXPECT_EQ(placex(-1, 100, 200, 50), 100);
}

TEST(MenuText, LabelsOnOneTwoOrThreeLines) {
  const auto tenperchar = [](const std::string& s) { return static_cast<int32_t>(10 * s.size()); };
  struct row {
    std::string text;
    int32_t cellwidth;
    std::vector<labelline> want;
  };
  const std::vector<row> rows = {
      {"Off", 100, {{"Off", 0}}},
      {"Fits exact", 104, {{"Fits exact", 0}}},          // 100 + 4 is not too wide
      {"9600\\baud", 200, {{"9600", -7}, {"baud", 7}}},  // a backslash always breaks
      {"Two words", 80, {{"Two", -7}, {"words", 7}}},
      {"Very long label", 100, {{"Very", -14}, {"long", 0}, {"label", 14}}},
      {"Unbreakable", 50, {{"", -14}, {"", 0}, {"Unbreakable", 14}}},
      {"A\\long tail", 60, {{"A", -14}, {"long", 0}, {"tail", 14}}},
      {"A\\B\\C", 200, {{"A", -7}, {"B\\C", 7}}},  // only the first backslash breaks
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    const std::vector<labelline> got = breaklabel(r.text, r.cellwidth, tenperchar);
    ASSERT_EQ(got.size(), r.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, r.want[i].text) << i;
      EXPECT_EQ(got[i].dy, r.want[i].dy) << i;
    }
  }
}

}  // namespace
}  // namespace kx90::menulayout
