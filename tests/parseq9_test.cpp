/*
 * Exercises parseq9, which takes one received frame from a shared buffer, updates q9sr, calls the
 * panel consumer, and lists the frame in the view when the verdict allows. Each test writes frame
 * bytes over the buffer as the link would and leaves stale bytes behind, so short frames read
 * whatever follows them. The last test runs frames through a dispatcher on the incoming road and
 * checks the arrival verdicts it tells.
 */
#include "link/parseq9.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/fakes.h"

namespace kx90 {
namespace {

using testing::hex;

struct Parseq9Test : ::testing::Test {
  testing::recordingwriter link;
  testing::recordingview view;
  testing::recordingconsumer keys;
  q9sr sr{link};
  incoming road;
  framebuffer buffer{};

  // Connects the recording view to road before any frame is dispatched.
  void SetUp() override { view.follow(road); }

  // Lays the frame over the buffer as the link does, keeping stale bytes.
  void dispatch(std::string_view text) {
    const auto bytes = hex(text);
    // Only the frame's own bytes are overwritten; the buffer's tail keeps its earlier contents.
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    parseq9(sr, keys, buffer, view.verdict(road, buffer));
  }
};

TEST_F(Parseq9Test, EchoFollowsClassCommandAndCyclicSwitch) {
  struct Case {
    std::string frame;
    bool listedquiet;   // showcyclic false
    bool listedcyclic;  // showcyclic true
  };
  // Each frame is paired with whether it is listed with showcyclic off and on. Some frames are
  // listed only in cyclic mode, and a display line with no cell is listed in neither.
  const std::vector<Case> cases = {
      {"11 01 00 12", false, false},
      {"01 11 00 12", false, true},
      {"00 42 42", true, true},
      {"11 B0 00 C1", true, true},
      {"14 B9 0A 00 00 00 D7", false, true},
      {"13 B9 00 41 42 4F", false, true},
      {"13 B9 0B 41 42 5A", false, false},  // a display line without a cell
      {"10 77 87", true, true},
      {"60 12 72", false, true},
      {"20 12 32", true, true},
      {"F0 12 02", true, true},
  };
  for (bool cyclic : {false, true}) {
    sr.showcyclic = cyclic;
    for (const auto& c : cases) {
      view.rows.clear();
      dispatch(c.frame);
      const bool listed = !view.rows.empty();
      EXPECT_EQ(listed, cyclic ? c.listedcyclic : c.listedquiet) << c.frame << " " << cyclic;
      if (listed) {
        // A listed frame appears as Rx- followed by its hex.
        EXPECT_EQ(view.rows[0], "Rx-" + c.frame);
      }
    }
  }
}

TEST_F(Parseq9Test, NothingIsListedWhileTheViewIsHidden) {
  view.visible = false;
  dispatch("00 42 42");
  dispatch("1A B3 01 02 03 04 05 06 07 08 09 0A 0D");
  EXPECT_TRUE(view.rows.empty());
}

TEST_F(Parseq9Test, LedUpdateOnlyOnChange) {
  // The three bytes after 0A land in leddata[0..2], while leddata[3] stays 0.
  dispatch("14 B9 0A 01 00 00 D8");
  EXPECT_EQ((std::vector<int>(sr.leddata.begin(), sr.leddata.end())),
            (std::vector<int>{1, 0, 0, 0}));
  // Repeating the same bytes causes no UpdLED call, but the changed frame does, giving two calls
  // in all.
  dispatch("14 B9 0A 01 00 00 D8");
  dispatch("14 B9 0A 01 80 3F 97");
  EXPECT_EQ(keys.calls, (std::vector<std::string>{"UpdLED", "UpdLED"}));
  EXPECT_EQ(sr.leddata[1], 0x80);
  EXPECT_EQ(sr.leddata[2], 0x3F);
}

TEST_F(Parseq9Test, DisplayTextIsTheRawBytesAfterTheLineNumber) {
  dispatch("13 B9 00 41 42 4F");
  // A line number with no text gives an empty string.
  dispatch("11 B9 07 D1");
  // Text bytes are passed through as they are, including a zero byte and a non-ASCII byte, so the
  // call string is the 10-character prefix plus 2.
  dispatch("13 B9 03 E9 00 D8");
  ASSERT_EQ(keys.calls.size(), 3u);
  EXPECT_EQ(keys.calls[0], "lcddata 0 AB");
  EXPECT_EQ(keys.calls[1], "lcddata 7 ");
  EXPECT_EQ(keys.calls[2], std::string("lcddata 3 \xE9\0", 12));
}

TEST_F(Parseq9Test, BlockSlicesGoToTheirBlocks) {
  // Values land at the offset and the next seven indices of the block chosen by the byte after B2:
  // 0 goes to uconfig, 2 to bconfig, 3 to usbconfig. goodconfig stays false after the block 0
  // slice and becomes true after the block 3 slice.
  dispatch("1A B2 00 08 01 02 03 04 05 06 07 08 00");
  EXPECT_EQ(sr.uconfig[8], 1);
  EXPECT_EQ(sr.uconfig[15], 8);
  EXPECT_EQ(sr.uconfig[16], 0);
  EXPECT_FALSE(sr.goodconfig);

  dispatch("1A B2 02 38 01 02 03 04 05 06 07 08 00");
  EXPECT_EQ(sr.bconfig[56], 1);
  EXPECT_EQ(sr.bconfig[63], 8);

  dispatch("1A B2 03 08 09 09 09 09 09 09 09 09 00");
  EXPECT_EQ(sr.usbconfig[8], 9);
  EXPECT_TRUE(sr.goodconfig);

  // Block 4 stores nothing, so aconfig still equals a default block.
  dispatch("1A B2 04 00 09 09 09 09 09 09 09 09 00");  // unknown block
  EXPECT_EQ(sr.aconfig, q9sr::configblock{});
}

TEST_F(Parseq9Test, KeyTableSliceStopsAtThePanelsLastKey) {
  // Offset 0x24 is key 36, so tags 36 to 39 receive 0A to 0D. Tag 40 lies past the consumer's last
  // key and keeps -2, like the untouched tag 35.
  dispatch("1A B2 01 24 0A 0B 0C 0D 0E 0F 10 11 00");
  EXPECT_EQ(keys.tags[35], -2);
  EXPECT_EQ(keys.tags[36], 10);
  EXPECT_EQ(keys.tags[39], 13);
  EXPECT_EQ(keys.tags[40], -2);
  keys.keys = 200;  // even a larger panel takes no index above the key table
  // Offset 0x3C is 60, so tag 63 receives the fourth value, 4.
  dispatch("1A B2 01 3C 01 02 03 04 05 06 07 08 00");
  EXPECT_EQ(keys.tags[63], 4);
}

TEST_F(Parseq9Test, SlicePastABlockThrowsAfterStoringTheValuesBeforeIt) {
  for (const char* frame :
       {"1A B2 00 3C 01 02 03 04 05 06 07 08 00", "1A B2 02 3C 01 02 03 04 05 06 07 08 00",
        "1A B2 03 3C 01 02 03 04 05 06 07 08 00"}) {
    view.rows.clear();
    // Each of these blocks throws out_of_range, and the frame is not listed.
    EXPECT_THROW(dispatch(frame), std::out_of_range) << frame;
    EXPECT_TRUE(view.rows.empty());
  }
  // Values before the failure were kept: uconfig[60] got the first value and uconfig[64] the
  // fifth.
  EXPECT_EQ(sr.uconfig[60], 1);
  EXPECT_EQ(sr.uconfig[64], 5);
  EXPECT_EQ(sr.usbconfig[64], 5);
  EXPECT_TRUE(sr.goodconfig);
}

// On the road, each frame's verdict carries the frame's time; a display line
// with no cell and a slice the dispatcher fails on are told as such.
TEST_F(Parseq9Test, DispatcherTellsVerdictsWithTheFramesTime) {
  dispatcher d{sr, keys, road};
  std::vector<std::string> told;
  // Frame arrivals are skipped, so only verdicts are recorded, with their kind, time and error
  // text.
  const auto heard = road.listen([&](const arrival& a) {
    if (a.what == arrival::kind::frame) return;
    told.push_back(std::to_string(static_cast<int>(a.what)) + " " + std::to_string(a.micros) + " " +
                   std::string(a.error));
  });
  const auto arrive = [&](std::string_view text, uint64_t micros) {
    const auto bytes = hex(text);
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    road.tell(arrival::of(arrival::kind::frame, buffer, micros));
  };
  const auto kind = [](arrival::kind k) { return std::to_string(static_cast<int>(k)); };
  sr.showcyclic = true;
  arrive("13 B9 00 41 42 4F", 10);  // line 0
  arrive("13 B9 0C 41 42 5B", 20);  // line 12: no cell
  // The exception still reaches the caller of tell, after the rejected verdict has been told.
  EXPECT_THROW(arrive("1A B2 00 3C 01 02 03 04 05 06 07 08 00", 30), std::out_of_range);
  const std::vector<std::string> expected = {
      kind(arrival::kind::listed) + " 10 ", kind(arrival::kind::unlisted) + " 20 ",
      kind(arrival::kind::nocell) + " 20 ", kind(arrival::kind::rejected) + " 30 out of range"};
  EXPECT_EQ(told, expected);
}

TEST_F(Parseq9Test, RevisionLabelsInOrder) {
  dispatch("1A B3 01 02 03 04 05 06 07 08 09 FA 00");
  // The ten bytes after B3 split into two for pcb, four for core and four for main, each shown as
  // uppercase hex with a trailing space.
  EXPECT_EQ(keys.calls, (std::vector<std::string>{"pcb rev - 01 02 ", "core rev - 03 04 05 06 ",
                                                  "main rev - 07 08 09 FA "}));
}

TEST_F(Parseq9Test, ChunkRequestRunsAfterTheFrameIsListed) {
  struct orderedconsumer : testing::recordingconsumer {
    testing::recordingview* view = nullptr;
    void rxdatarq() override {
      // Records how many rows the view held when rxdatarq ran.
      calls.push_back("rxdatarq after " + std::to_string(view->rows.size()));
    }
  } consumer;
  consumer.view = &view;
  const auto bytes = hex("11 B0 01 C2");
  std::copy(bytes.begin(), bytes.end(), buffer.begin());
  parseq9(sr, consumer, buffer, view.verdict(road, buffer));
  EXPECT_EQ(view.rows, std::vector<std::string>{"Rx-11 B0 01 C2"});
  EXPECT_EQ(consumer.calls, std::vector<std::string>{"rxdatarq after 1"});
  // A B0 frame carrying 02 does not request a chunk.
  dispatch("11 B0 02 C3");
  EXPECT_TRUE(keys.calls.empty());
}

TEST_F(Parseq9Test, ShortFramesReadTheStaleTailNotPastTheBuffer) {
  buffer.fill(0x33);
  // A revision frame announcing one byte still takes its core and main bytes from the buffer's
  // stale 0x33 tail.
  dispatch("11 B3 C4");  // revisions announced with one byte
  EXPECT_EQ(keys.calls[1], "core rev - 33 33 33 33 ");
  dispatch("1F B9 01 41 41 41 41 41 41 41 41 41 41 41 41 41 41 00");
  // The text stops after 14 characters and leaves out the final 00 byte.
  EXPECT_EQ(keys.calls.back(), "lcddata 1 " + std::string(14, 'A'));
}

}  // namespace
}  // namespace kx90
