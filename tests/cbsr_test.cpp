/*
 * Tests the cbsr string helpers: splittab and splitspace each return a leading field and leave the
 * remainder in the string passed in, while byte2hex and appendhex format bytes as two-digit
 * upper-case hex.
 */
#include "text/cbsr.h"

#include <gtest/gtest.h>

#include <vector>

namespace kx90 {
namespace {

struct SplitCase {
  std::string input;
  // One entry per successive call on the same string; a call on an already empty string yields "".
  std::vector<std::string> fields;  // successive results
  std::string rest;                 // what is left after the last call
};

// Per the cases, a field ending at a tab loses its surrounding blanks, but with no tab left the
// whole string comes back untrimmed and the string empties.
TEST(Splittab, TakesFieldsOneAfterAnother) {
  const std::vector<SplitCase> cases = {
      {"key\t3\t17", {"key", "3", "17", ""}, ""},
      {" a \tb", {"a"}, "b"},
      {"abc ", {"abc "}, ""},
      {"\tafter tab", {""}, "after tab"},
      {"  field \t", {"field"}, ""},
      {"a\t\tb", {"a", ""}, "b"},
      {"x\t  last  ", {"x", "  last  "}, ""},
  };
  for (const auto& c : cases) {
    std::string s = c.input;
    // Each call consumes from s, so order matters.
    for (const auto& want : c.fields) EXPECT_EQ(cbsr::splittab(s), want) << c.input;
    EXPECT_EQ(s, c.rest) << c.input;
  }
}

// With no blank, the field is empty and the string stays whole.
TEST(Splitspace, SplitsAtTheFirstBlankOnly) {
  const std::vector<SplitCase> cases = {
      {"two words", {"two"}, "words"},
      {"oneword", {""}, "oneword"},
      {" lead", {""}, "lead"},
      {"two  blanks", {"two"}, " blanks"},
      {"", {""}, ""},
  };
  for (const auto& c : cases) {
    std::string s = c.input;
    EXPECT_EQ(cbsr::splitspace(s), c.fields[0]) << c.input;
    EXPECT_EQ(s, c.rest) << c.input;
  }
}

TEST(Byte2hex, AlwaysTwoUpperCaseDigits) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "00"}, {5, "05"}, {15, "0F"}, {178, "B2"}, {255, "FF"}};
  for (const auto& [b, hex] : cases) {
    EXPECT_EQ(cbsr::byte2hex(static_cast<uint8_t>(b)), hex);
    std::string appended = "x";
    cbsr::appendhex(appended, static_cast<uint8_t>(b));
    EXPECT_EQ(appended, "x" + hex);
  }
}

TEST(Appendhex, EachByteFollowedByABlank) {
  std::string text = "Rx-";
  cbsr::appendhex(text, std::vector<uint8_t>{0x14, 0xB9, 0x0A, 0x01, 0x00, 0x00, 0xD8});
  EXPECT_EQ(text, "Rx-14 B9 0A 01 00 00 D8 ");
  // An empty vector appends nothing, not even a blank.
  cbsr::appendhex(text, std::vector<uint8_t>{});
  EXPECT_EQ(text, "Rx-14 B9 0A 01 00 00 D8 ");
}

}  // namespace
}  // namespace kx90
