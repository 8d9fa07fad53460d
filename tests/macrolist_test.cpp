// The macro list: reading macro lines and looking codes up across groups.
#include "keys/macrolist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx90 {
namespace {

// Each case pairs one raw macro line with the fields it should yield, read as tab-separated cmd,
// caption, description, colour and shortcut key.
struct LineCase {
  std::string line;
  int cmd;
  std::string kcaption, description, colour;
  int sckey;
};

// Worked example: "300" keeps only its low byte, 300 - 256 = 44, and "-1" becomes 255. Missing
// trailing fields come back empty or zero, and fields past the fifth are dropped.
TEST(Add2class, TakesTheFieldsOfAMacroLine) {
  const std::vector<LineCase> cases = {
      {"5\tPlay\tStart playback\tGreen\t80", 5, "Play", "Start playback", "Green", 80},
      {"5\tPlay\tStart playback\tGreen", 5, "Play", "Start playback", "Green", 0},
      {"300\tBig\tx\tred\t65", 44, "Big", "x", "red", 65},
      {"-1\tNeg\tx\tred\t-7", 255, "Neg", "x", "red", -7},
      {" 12 \t Stop \tStop it\tred\t 83 \textra\tmore", 12, "Stop", "Stop it", "red", 83},
      {"9\tOnly", 9, "Only", "", "", 0},
      {"7", 7, "", "", "", 0},
      {"  7", 7, "", "", "", 0},  // a lone last field keeps its blanks
      {"1\tA\tx\tred\t  -5", 1, "A", "x", "red", -5},
      {"", 0, "", "", "", 0},
      {"x1\tWord\tx\tBlue\tkey", 0, "Word", "x", "Blue", 0},
      // The low eight bits of the whole number (10^20 - 1); a shortcut key held to 32 bits.
      {"99999999999999999999\tHuge\tx\tBlue\t99999999999", 255, "Huge", "x", "Blue", 2147483647},
      {"256\tWrap\tx\tBlue\t-99999999999", 0, "Wrap", "x", "Blue", -2147483647 - 1},
      {"3\tEnd\tx\tTeal\r\n", 3, "End", "x", "Teal", 0},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh list, so entries() holds exactly the one line just added.
    macrolist list;
    list.Add2class(c.line, 2);
    ASSERT_EQ(list.entries().size(), 1u) << c.line;
    const macroclass& m = list.entries().front();
    EXPECT_EQ(static_cast<int>(m.cmd), c.cmd) << c.line;
    EXPECT_EQ(m.kcaption, c.kcaption) << c.line;
    EXPECT_EQ(m.description, c.description) << c.line;
    EXPECT_EQ(m.colour, c.colour) << c.line;
    EXPECT_EQ(m.sckey, c.sckey) << c.line;
    // The group passed to Add2class is stored unchanged as the entry's type.
    EXPECT_EQ(m.type, 2) << c.line;
  }
}

// Code 5 appears twice in group 0 and the entries are spread over groups 0, 1 and 2, so the tests
// can check first-match lookups and the order of rows within a group.
struct MacrolistTest : ::testing::Test {
  macrolist list;
  void SetUp() override {
    list.Add2class("5\tPlay\tStart playback\tGreen", 0);
    list.Add2class("6\tStop\tStop playback\tred\t83", 1);
    list.Add2class("5\tPlay again\tSecond five\tBlue", 0);
    list.Add2class("8\tCue\tCue up\tYellow\t67", 2);
    list.Add2class("9\tRec\tRecord\tTeal\t82", 0);
  }
};

TEST_F(MacrolistTest, ACodeLooksUpItsFirstEntryOfAnyGroup) {
  struct lookup {
    int32_t code;
    std::string caption, colour;
  };
  // A code with no entry falls back to its decimal text as the caption and "silver" as the colour.
  for (const lookup& l : std::vector<lookup>{
           {5, "Play", "Green"},  // first of two entries with code 5
           {6, "Stop", "red"},    // group 1
           {8, "Cue", "Yellow"},  // group 2
           {9, "Rec", "Teal"},
           {7, "7", "silver"},
           {0, "0", "silver"},
           {300, "300", "silver"},  // 300 is not 44: a code beyond a byte never matches
           {-1, "-1", "silver"},
           {261, "261", "silver"},
       }) {
    EXPECT_EQ(list.getcaption(l.code), l.caption) << l.code;
    EXPECT_EQ(list.getcolor(l.code), l.colour) << l.code;
  }
  // A list with no entries gives the same fallback.
  EXPECT_EQ(macrolist().getcaption(5), "5");
  EXPECT_EQ(macrolist().getcolor(5), "silver");
}

TEST_F(MacrolistTest, RowsOfAGroupKeepListOrder) {
  std::vector<std::string> group0;
  // rows(0) skips the group 1 and group 2 entries added in between and keeps the order in which
  // the group 0 entries were added.
  for (const auto& m : list.rows(0)) group0.push_back(m.kcaption);
  EXPECT_EQ(group0, (std::vector<std::string>{"Play", "Play again", "Rec"}));
  ASSERT_EQ(list.rows(2).size(), 1u);
  EXPECT_EQ(list.rows(2).front().kcaption, "Cue");
  EXPECT_TRUE(list.rows(3).empty());
}

TEST(Printablekey, VisibleLatin1CharactersOnly) {
  // Accepted codes are 33 to 126 and 160 to 255; spaces, control codes, 127 to 159 and anything
  // outside 0 to 255 are rejected.
  for (int32_t c : {33, 65, 126, 160, 233, 255}) EXPECT_TRUE(printablekey(c)) << c;
  for (int32_t c : {-1, 0, 9, 32, 127, 128, 159, 256, 0x263A}) EXPECT_FALSE(printablekey(c)) << c;
}

}  // namespace
}  // namespace kx90
