/*
 * Tests the simulated keyboard that qtserialservice lists after the port names it is given:
 * opening it, exchanging bytes with it, closing and reopening it. Replies are gathered by the
 * ondataavailable handler and awaited with waitfor, because the keyboard answers only after the
 * write has returned. The model comes from a lambda over a local variable, so changing that
 * variable mid-test checks that the keyboard follows it while the port stays open.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <set>

#include "platform/qtserialservice.h"
#include "support/hex.h"
#include "support/qtwait.h"

namespace kx90 {
namespace {

using testing::spin;
using testing::waitfor;

TEST(SimulatedKeyboard, IsListedLastAndAnswersThroughTheEventLoop) {
  int model = 2;
  qtserialservice service{{"/dev/null"}, [&] { return model; }};
  const auto names = service.portnames();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names.back(), "Simulated keyboard");
  EXPECT_EQ(names[names.size() - 2], "/dev/null");
  const int index = static_cast<int>(names.size()) - 1;
  ASSERT_TRUE(service.open(index));
  ASSERT_NE(service.simulated(), nullptr);
  EXPECT_EQ(service.simulated()->model(), 2);

  std::vector<uint8_t> got;
  bool inwrite = false;
  service.ondataavailable([&] {
    // The reply must not come back from inside write; this flag catches a handler run during the
    // call.
    EXPECT_FALSE(inwrite);
    auto more = service.readall();
    got.insert(got.end(), more.begin(), more.end());
  });
  inwrite = true;
  service.write(testing::hex("01 B9 01 BB"));
  inwrite = false;
  // Straight after write nothing has arrived yet, and the seven-byte reply shows up only while
  // waitfor waits.
  EXPECT_TRUE(got.empty());
  ASSERT_TRUE(waitfor([&] { return got.size() >= 7; }));
  EXPECT_EQ(testing::tohex(got), "14 B9 0A 00 00 00 D7");

  // The keyboard keeps its memory when the port is closed and reopened.
  service.write(testing::hex("03 B1 01 05 2A E4"));
  service.close();
  EXPECT_FALSE(service.isopen());
  // Written while closed, so key table entry 5 must still hold 0x2A from the earlier write after
  // reopening.
  service.write(testing::hex("03 B1 01 05 2B E5"));  // goes nowhere
  ASSERT_TRUE(service.open(index));
  EXPECT_EQ(service.simulated()->keytable()[5], 0x2A);
}

// The display lines the keyboard reports to the next polls.
std::set<int> displaylines(qtserialservice& service, int polls) {
  std::set<int> lines;
  for (int p = 0; p < polls; ++p) {
    std::vector<uint8_t> got;
    service.ondataavailable([&] {
      auto more = service.readall();
      got.insert(got.end(), more.begin(), more.end());
    });
    service.write(testing::hex("01 B9 01 BB"));
    // A poll with no three-byte answer in time is skipped rather than failed.
    if (!waitfor([&] { return got.size() >= 3; }, 500)) continue;
    // Only replies echoing the poll's second byte with a third byte other than 0x0A count; that
    // third byte is recorded as a line number.
    if (got[1] == 0xB9 && got[2] != 0x0A) lines.insert(got[2]);
  }
  return lines;
}

TEST(SimulatedKeyboard, ShowsItsWholeDisplayOnEveryOpeningAndFollowsTheModel) {
  int model = 0;
  // With no port names given, the simulated keyboard is the last and only entry.
  qtserialservice service{{}, [&] { return model; }};
  const int index = static_cast<int>(service.portnames().size()) - 1;
  const std::set<int> text = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  ASSERT_TRUE(service.open(index));
  // Eleven polls gather all ten lines; after reopening, ten polls gather them again, so each
  // opening starts the display anew.
  EXPECT_EQ(displaylines(service, 11), text);
  service.close();
  ASSERT_TRUE(service.open(index));
  EXPECT_EQ(displaylines(service, 10), text);

  model = 3;  // chosen in the preferences while the port is open
  EXPECT_EQ(displaylines(service, 4), (std::set<int>{0, 1, 2}));
  EXPECT_EQ(service.simulated()->model(), 3);
}

}  // namespace
}  // namespace kx90
