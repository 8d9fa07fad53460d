#include "text/asciitext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/turkishlocale.h"

namespace kx90 {
namespace {

struct SameCase {
  std::string a;
  std::string b;
  bool same;
};

const SameCase kSameCases[] = {
    {"none", "NONE", true},
    {"Tahoma", "tAHOMA", true},
    {"[macro1]", "[MACRO1]", true},
    {"i", "I", true},  // the pair a Turkish locale keeps apart
    {"ttyUSB0", "TTYusb0", true},
    {"", "", true},
    {"key", "keys", false},
    {"key", "ke", false},
    {"a", "b", false},
    {"[", "{", false},  // 0x5B and 0x7B differ by the case bit but are no letters
    {"@", "`", false},
    {"\xC3\x84", "\xC3\xA4", false},  // UTF-8 letters compare as their bytes
    {"\xC3\x84", "\xC3\x84", true},
    {"\xE9", "\xC9", false},  // Latin-1 bytes too
    {std::string("a\0b", 3), std::string("A\0B", 3), true},
    {std::string("a\0b", 3), "a", false},
};

void expectsamecases() {
  for (const auto& c : kSameCases) {
    EXPECT_EQ(sametext(c.a, c.b), c.same) << '"' << c.a << "\" \"" << c.b << '"';
    EXPECT_EQ(sametext(c.b, c.a), c.same) << '"' << c.b << "\" \"" << c.a << '"';
  }
}

TEST(Sametext, ComparesAsciiLettersWithoutCaseAndOtherBytesExactly) {
  expectsamecases();
}

// The program runs under the user's locale (the toolkit sets it from the
// environment); a Turkish one has toupper('i') == 'i'.
TEST(Sametext, TheLocaleChangesNothing) {
  const testing::turkishlocale turkish;
  if (!turkish.set()) GTEST_SKIP() << "no tr_TR.UTF-8 locale here";
  expectsamecases();
}

TEST(Leadingnumber, ReadsSignAndDigitsAtTheStartClampedTo32Bits) {
  const struct {
    std::string text;
    int32_t number;
  } cases[] = {
      {"412", 412},
      {"42abc", 42},
      {"-3", -3},
      {"+7", 7},
      {"12.7", 12},
      {"", 0},
      {"-", 0},
      {"abc", 0},
      {" 4", 0},  // a blank before the number is no number
      {"--4", 0},
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MIN},
      {"99999999999999999999", INT32_MAX},
      {"-99999999999999999999", INT32_MIN},
      {"-00000000000000000000000000000012", -12},
  };
  for (const auto& c : cases) EXPECT_EQ(leadingnumber(c.text), c.number) << '"' << c.text << '"';
}

TEST(Leadingnumber, PastBlanksReadsAFieldThatKeptItsBlanks) {
  EXPECT_EQ(leadingnumber(pastblanks("   -12x")), -12);
  EXPECT_EQ(leadingnumber(pastblanks("  ")), 0);
  EXPECT_EQ(leadingnumber(pastblanks("\t5")), 0);  // only blanks are passed over
  EXPECT_EQ(pastblanks(""), "");
}

TEST(Leadingdigits, GivesTheSignAndTheRunOfDigits) {
  const signeddigits n = leadingdigits("-0012ab");
  EXPECT_TRUE(n.negative);
  EXPECT_EQ(n.digits, "0012");
  EXPECT_EQ(leadingdigits("+").digits, "");
  EXPECT_FALSE(leadingdigits("+9").negative);
}

}  // namespace
}  // namespace kx90
