// Display lines and LED words as a screen reader is given them.
#include "text/readable.h"

#include <gtest/gtest.h>

namespace kx90 {
namespace {

TEST(Readable, CleanLineDropsControlBytesAndEdgePadding) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {" Driver \r", "Driver"},    {"  ", ""}, {"", ""}, {"a\x7f\tb", "ab"},
      {"TC  01:00 ", "TC  01:00"},  // blanks inside a line stay
      {"\xe9t\xe9", "\xe9t\xe9"},   // bytes above 0x7F are characters
  };
  for (const auto& c : cases) EXPECT_EQ(cleanline(c.in), c.out) << c.in;
  EXPECT_EQ(ledword(true), "lit");
  EXPECT_EQ(ledword(false), "dark");
}

// Rows by top edge, pieces by left edge, whatever order the cells come in;
// hidden cells count for nothing, not even an empty line.
TEST(Readable, DisplayLinesGatherShownCellsIntoRows) {
  const std::vector<displaycell> cells = {
      {188, 32, true, "play wil"}, {75, 32, true, " The Dis"}, {75, 62, true, "Fit \r"},
      {188, 62, false, "hidden"},  {301, 62, true, "end  "},   {301, 32, true, "l update"},
  };
  const std::vector<displayline> want = {{"The Display will update", {1, 0, 5}},
                                         {"Fit end", {2, 4}}};
  EXPECT_EQ(displaylines(cells), want);
  // The graphic models: a time code above the message, one cell each.
  EXPECT_EQ(displaylines(
                {{45, 110, true, "Error Message"}, {0, 0, false, ""}, {45, 80, true, "Timecode"}}),
            (std::vector<displayline>{{"Timecode", {2}}, {"Error Message", {0}}}));
  EXPECT_TRUE(displaylines({{0, 0, false, "x"}}).empty());
}

}  // namespace
}  // namespace kx90
