/*
 * Tests that q9sr turns each request into a frame with an eight-bit checksum appended and hands it
 * to a recording writer. Polls count from one to ten, then zero. Deferred key and download frames
 * wait in a bounded queue and go out one per buildrq tick, ahead of polls. A view that follows the
 * road lists what is written, listing polls only once showcyclic is set.
 */
#include "link/q9sr.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/fakes.h"

namespace kx90 {
namespace {

using testing::recordingview;
using testing::recordingwriter;
using testing::tohex;

struct Q9srTest : ::testing::Test {
  recordingwriter link;
  recordingview view;
  q9sr sr{link};
  // The view is attached here, so rows exist only for frames sent after SetUp.
  void SetUp() override { view.follow(sr.road(), sr.showcyclic); }
};

// Arguments wrap to bytes: address 300 goes out as 2C, value -1 as FF, and the sum 03+B1+01+2C+FF
// = 480 wraps to E0.
TEST_F(Q9srTest, EveryBuilderSendsItsFrame) {
  const std::vector<std::pair<std::function<void(q9sr&)>, std::string>> cases = {
      {[](q9sr& s) { s.rqversion(); }, "00 B3 B3"},
      {[](q9sr& s) { s.Wrteeprom(2, 16, 1); }, "03 B1 02 10 01 C7"},
      {[](q9sr& s) { s.rqconfig(1, 8); }, "02 B2 01 08 BD"},
      {[](q9sr& s) { s.rdeeprom(1, 8); }, "02 B2 01 08 BD"},
      {[](q9sr& s) { s.wrteemu(1, 3, 4); }, "03 BC 01 03 04 C7"},
      {[](q9sr& s) { s.q9restart(); }, "01 B0 04 B5"},
      {[](q9sr& s) { s.q9reset(); }, "01 B0 05 B6"},
      {[](q9sr& s) { s.Wrteeprom(1, 300, -1); }, "03 B1 01 2C FF E0"},
  };
  for (const auto& [send, want] : cases) {
    link.frames.clear();
    send(sr);
    ASSERT_EQ(link.frames.size(), 1u);
    EXPECT_EQ(link.frames[0], want);
  }
  EXPECT_TRUE(sr.q9next.empty());
}

// 03+B1+01+3F+FF = 499, and 499 - 256 = 243 = F3.
TEST_F(Q9srTest, AppendsumWrapsAtEightBits) {
  frame f = testing::hex("03 B1 01 3F FF");
  q9sr::appendsum(f);
  EXPECT_EQ(tohex(f), "03 B1 01 3F FF F3");
  frame chunk = testing::hex("09 B0 01 01 02 03 04 05 06 07 08");
  q9sr::appendsum(chunk);
  EXPECT_EQ(tohex(chunk), "09 B0 01 01 02 03 04 05 06 07 08 DE");
}

// Index 9 is poll 0A, index 10 wraps to 00, and indices 11 to 21 repeat the cycle, so index 21 is
// 00 again.
TEST_F(Q9srTest, PollSequenceRunsOneToTenThenZero) {
  for (int i = 0; i < 22; ++i) sr.buildrq(false);
  ASSERT_EQ(link.frames.size(), 22u);
  EXPECT_EQ(link.frames[0], "01 B9 01 BB");
  EXPECT_EQ(link.frames[9], "01 B9 0A C4");
  EXPECT_EQ(link.frames[10], "01 B9 00 BA");
  EXPECT_EQ(link.frames[11], "01 B9 01 BB");
  EXPECT_EQ(link.frames[21], "01 B9 00 BA");
}

// The final poll is 01: ticks that sent a deferred frame did not advance the poll count.
TEST_F(Q9srTest, DeferredFramesGoOutInOrderOneATickBeforePolls) {
  sr.q9kdown(5);
  sr.buildrq(false);
  sr.q9kdown(5);
  sr.q9kup(5);  // a quick click: both go out, the press first
  sr.buildrq(true);
  sr.buildrq(true);
  sr.buildrq(true);  // nothing pending, poll suppressed
  sr.q9initdown();
  sr.buildrq(false);
  sr.buildrq(false);
  EXPECT_EQ(link.frames,
            (std::vector<std::string>{"02 B8 05 00 BF", "02 B8 05 00 BF", "02 B8 05 01 C0",
                                      "01 B0 00 B1", "01 B9 01 BB"}));
  EXPECT_TRUE(sr.q9next.empty());
}

// The queue is bounded; a press it has no room for is dropped with its
// release, while every press that was queued keeps room for its release.
TEST_F(Q9srTest, DeferredQueueIsBoundedAndNeverLosesAReleaseOfAQueuedPress) {
  // The last release sent is key 1F, the highest index queued; 28 is key 40, whose press and
  // release were both refused.
  for (size_t i = 0; i < q9sr::kMaxDeferred; ++i) sr.q9kdown(static_cast<int>(i));
  sr.q9kdown(40);  // no room
  EXPECT_EQ(sr.q9next.size(), q9sr::kMaxDeferred);
  sr.q9kup(40);
  for (size_t i = 0; i < q9sr::kMaxDeferred; ++i) sr.q9kup(static_cast<int>(i));
  EXPECT_EQ(sr.q9next.size(), 2 * q9sr::kMaxDeferred);
  for (size_t i = 0; i < 2 * q9sr::kMaxDeferred; ++i) sr.buildrq(true);
  ASSERT_EQ(link.frames.size(), 2 * q9sr::kMaxDeferred);
  EXPECT_EQ(link.frames.back(), "02 B8 1F 01 DA");
  for (const auto& f : link.frames) EXPECT_EQ(f.find("02 B8 28"), std::string::npos);
  sr.q9kdown(40);  // room again: key 40 works as before
  sr.q9kup(40);
  EXPECT_EQ(sr.q9next.size(), 2u);
}

// The first poll and the rqversion sent while hidden add no row.
TEST_F(Q9srTest, ViewListsWrittenFramesAndPollsOnlyWhenCyclicShown) {
  sr.buildrq(false);
  sr.rqversion();
  view.visible = false;
  sr.rqversion();
  view.visible = true;
  sr.showcyclic = true;
  sr.buildrq(false);
  EXPECT_EQ(view.rows, (std::vector<std::string>{"00 B3 B3", "01 B9 02 BC"}));
  EXPECT_EQ(link.frames.size(), 4u);  // every frame goes out regardless
}

TEST(Q9srNoView, SendsWithoutAView) {
  recordingwriter link;
  q9sr sr{link};
  sr.rqversion();
  EXPECT_EQ(link.frames, std::vector<std::string>{"00 B3 B3"});
}

}  // namespace
}  // namespace kx90
