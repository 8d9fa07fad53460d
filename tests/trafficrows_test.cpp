/*
 * Checks the trafficrows list. Rows are read newest first by index, each as its prefix followed by
 * two-digit hex bytes that each carry a trailing space, and any index past the end reads as empty.
 * addframe keeps only the frame that the buffer's header describes. Rows built on a hand-moved
 * clock keep their time, gap, direction and meaning, while marks and events change what meaning
 * and appendline report. clear empties the list, drops its notes and restarts the times.
 */
#include "traffic/trafficrows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/frame.h"
#include "support/hex.h"

namespace kx90 {
namespace {

using testing::hex;

// Index 0 is the last row added, so the three rows come back in reverse order; size_t(-1) wraps to
// the largest index and is also past the end.
TEST(Trafficrows, RowsReadAsHexWithTheirPrefixNewestFirst) {
  trafficrows rows;
  rows.add(hex("02 B8 05 00 BF"));
  rows.add(hex("14 B9 0A 01 00 00 D8"), "Rx-");
  rows.add(hex("00 B3 B3"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows.text(0), "00 B3 B3 ");
  EXPECT_EQ(rows.text(1), "Rx-14 B9 0A 01 00 00 D8 ");
  EXPECT_EQ(rows.text(2), "02 B8 05 00 BF ");
  EXPECT_EQ(rows.text(3), "");  // past the end
  EXPECT_EQ(rows.text(size_t(-1)), "");
}

// In every case the row holds the first byte's low four bits plus three bytes: 0x14 gives 4 + 3 =
// 7 and 0x6F gives 15 + 3 = 18, while 0x1F asks for 18 from a 3-byte buffer and gets the 3 it has.
TEST(Trafficrows, ReceivedFrameIsItsNPlusThreeBytesOnly) {
  struct Case {
    std::string buffer;
    std::string row;
  };
  const std::vector<Case> cases = {
      // Stale bytes of an earlier frame lie beyond the current one.
      {"14 B9 0A 01 00 00 D8 11 22 33", "Rx-14 B9 0A 01 00 00 D8 "},
      {"10 01 11 FF FF", "Rx-10 01 11 "},
      {"6F 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 AA BB CC DD",
       "Rx-6F 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 AA "},
      // A buffer shorter than its header claims gives only what it holds.
      {"1F B9 41", "Rx-1F B9 41 "},
      {"", "Rx-"},
  };
  for (const auto& c : cases) {
    trafficrows rows;
    rows.addframe(hex(c.buffer), "Rx-");
    ASSERT_EQ(rows.size(), 1u) << c.buffer;
    EXPECT_EQ(rows.text(0), c.row) << c.buffer;
  }
  // The link's own buffer type.
  framebuffer buffer{};
  // Header 0x01 asks for 1 + 3 = 4 bytes, so none of the 0xEE fill after them reaches the row.
  buffer.fill(0xEE);
  buffer[0] = 0x01;
  buffer[1] = 0xB9;
  buffer[2] = 0x03;
  buffer[3] = 0xBD;
  trafficrows rows;
  rows.addframe(buffer, "Rx-");
  EXPECT_EQ(rows.text(0), "Rx-01 B9 03 BD ");
}

// A 40-byte block, and 300 distinct prefixes each used once, still come back with their full text
// and in reverse order of adding.
TEST(Trafficrows, LongBlocksAndManyPrefixesKeepTheirWholeText) {
  trafficrows rows;
  std::vector<uint8_t> block(40);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
  std::string want;
  for (uint8_t b : block) want += testing::tohex(std::vector<uint8_t>{b}) + " ";
  rows.add(block);
  rows.add(std::span(block).first(18), "Rx-");
  for (int i = 0; i < 300; ++i) rows.add(hex("00 B3 B3"), "p" + std::to_string(i) + "-");
  ASSERT_EQ(rows.size(), 302u);
  EXPECT_EQ(rows.text(301), want);
  // The second row holds the block's first 18 bytes, each three characters in the expected text.
  EXPECT_EQ(rows.text(300), "Rx-" + want.substr(0, 18 * 3));
  for (int i = 0; i < 300; ++i)
    EXPECT_EQ(rows.text(299 - i), "p" + std::to_string(i) + "-00 B3 B3 ");
  rows.add(hex("01 B9 01 BB"), "Rx-");  // a prefix seen before the ids ran out
  EXPECT_EQ(rows.text(0), "Rx-01 B9 01 BB ");
}

// After 1001 rows with mixed prefixes, clear leaves nothing, and the next row added is index 0 and
// the only row.
TEST(Trafficrows, ClearEmptiesAndTheNextRowIsTheOnlyOne) {
  trafficrows rows;
  for (int i = 0; i < 1000; ++i) rows.add(hex("01 B9 01 BB"), i % 2 ? "Rx-" : "");
  rows.add(std::vector<uint8_t>(30, 0xAB), "x");
  rows.clear();
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(rows.text(0), "");
  rows.add(hex("02 B8 05 00 BF"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.text(0), "02 B8 05 00 BF ");
  rows.add(std::vector<uint8_t>(19, 0x01), "Rx-");
  // Three characters for the Rx- prefix plus three for each of the 19 bytes: 3 + 57 = 60.
  EXPECT_EQ(rows.text(0).size(), 3u + 19 * 3);
}

// A clock the test moves by hand.
struct handclock {
  uint64_t now = 0;
  // The returned function captures this, so the handclock must outlive any trafficrows built on
  // it.
  microclock clock() {
    return [this] { return now; };
  }
};

// Times are the clock's values at each add: 5,000,000, then 5,050,000, then 6,284,567. gap
// subtracts the next older row's time, so row 0 gives 6,284,567 − 5,050,000 = 1,234,567.
TEST(Trafficrows, RowsKeepTheirTimeDirectionAndMeaning) {
  handclock hand;
  hand.now = 5'000'000;  // the program has run five seconds
  trafficrows rows(hand.clock());
  rows.add(hex("02 B8 05 00 BF"));
  hand.now += 50'000;
  framebuffer buffer{};
  buffer.fill(0x77);
  const auto led = hex("14 B9 0A 01 00 00 D8");
  std::copy(led.begin(), led.end(), buffer.begin());
  // Of the 0x77-filled buffer only the header's 4 + 3 = 7 bytes are kept, as row 1's hex shows.
  rows.addframe(buffer, "Rx-");
  hand.now += 1'234'567;
  rows.add(hex("00 B3 B3"));

  EXPECT_EQ(rows.time(2), 5'000'000u);
  EXPECT_EQ(rows.time(1), 5'050'000u);
  EXPECT_EQ(rows.gap(0), 1'234'567u);
  EXPECT_EQ(rows.gap(1), 50'000u);
  EXPECT_EQ(rows.gap(2), 5'000'000u);  // the oldest row: its own time
  EXPECT_EQ(rows.dir(1), direction::received);
  EXPECT_EQ(rows.dir(0), direction::sent);
  EXPECT_EQ(rows.hex(1), "14 B9 0A 01 00 00 D8");
  EXPECT_EQ(rows.meaning(1), "LED report: key 00 lit");
  EXPECT_EQ(rows.meaning(2), "key 05 press");
  std::string lines;
  // row-- > 0 visits rows 2, 1, 0, so the lines come out oldest first: seconds to six places, Tx
  // or Rx, hex without the trailing space, then the meaning.
  for (std::size_t row = 3; row-- > 0;) rows.appendline(row, lines);
  EXPECT_EQ(lines,
            "5.000000\tTx\t02 B8 05 00 BF\tkey 05 press\n"
            "5.050000\tRx\t14 B9 0A 01 00 00 D8\tLED report: key 00 lit\n"
            "6.284567\tTx\t00 B3 B3\trevision request\n");
  // Past the end: an empty row, nothing read.
  EXPECT_EQ(rows.time(3), 0u);
  EXPECT_EQ(rows.hex(3), "");
  EXPECT_EQ(rows.dir(3), direction::sent);

  // Clear starts the times again at 0.
  hand.now = 9'000'000;
  rows.clear();
  hand.now += 125;
  // The clock moved 125 µs after clear, so both the new row's time and its gap, as the only row,
  // are 125.
  rows.add(hex("01 B9 01 BB"));
  EXPECT_EQ(rows.time(0), 125u);
  EXPECT_EQ(rows.gap(0), 125u);
}

// Rows beside the frames that went their way: each keeps its described
// frame text, says what it is in its meaning and its saved line, and takes
// the time it is given (when the bytes were read) over the clock's.
TEST(Trafficrows, MarkedRowsSayWhatHappenedInTheirMeaning) {
  handclock hand;
  hand.now = 2'000'000;
  trafficrows rows(hand.clock());
  framebuffer buffer{};
  const auto nocell = hex("13 B9 0C 41 42 5B");
  std::copy(nocell.begin(), nocell.end(), buffer.begin());
  // notsent() with no reason reads "no port" in the saved line, and a given reason replaces it;
  // either is appended to the row's usual meaning after a semicolon.
  rows.add(hex("01 B9 01 BB"), {}, direction::sent, rowextra::notsent());
  rows.add(hex("02 B8 05 00 BF"), {}, direction::sent, rowextra::notsent("port lost"));
  // This row keeps the 1,500,000 passed in rather than the clock's 2,000,000, and its meaning is
  // the error text alone.
  rows.add(hex("14 B9 0A 01 00 00 D9"), "Rx-", direction::received,
           rowextra::error("error: bad checksum", 1'500'000));
  rows.addframe(buffer, "Rx-", rowextra::error("error: no cell"));
  // An event row has no bytes: its text has no trailing space, and its saved line shows Port as
  // the direction and an empty hex column.
  rows.addevent("port ttyS0 opened");
  rows.add(hex("00 B3 B3"));
  struct Row {
    std::string text;
    rowmark mark;
    std::string line;  // as saved
  };
  const std::vector<Row> expected = {
      {"01 B9 01 BB ", rowmark::notsent, "2.000000\tTx\t01 B9 01 BB\tpoll 01; not sent: no port\n"},
      {"02 B8 05 00 BF ", rowmark::notsent,
       "2.000000\tTx\t02 B8 05 00 BF\tkey 05 press; not sent: port lost\n"},
      {"Rx-14 B9 0A 01 00 00 D9 ", rowmark::error,
       "1.500000\tRx\t14 B9 0A 01 00 00 D9\terror: bad checksum\n"},
      {"Rx-13 B9 0C 41 42 5B ", rowmark::error,
       "2.000000\tRx\t13 B9 0C 41 42 5B\terror: no cell\n"},
      {"port ttyS0 opened", rowmark::event, "2.000000\tPort\t\tport ttyS0 opened\n"},
      {"00 B3 B3 ", rowmark::none, "2.000000\tTx\t00 B3 B3\trevision request\n"},
  };
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // expected lists rows oldest first while index 0 is the newest, so row runs from 5 down to 0.
    const std::size_t row = expected.size() - 1 - i;
    std::string line;
    rows.appendline(row, line);
    EXPECT_EQ(rows.text(row), expected[i].text) << i;
    EXPECT_EQ(rows.mark(row), expected[i].mark) << i;
    EXPECT_EQ(line, expected[i].line) << i;
  }
  // Clear takes the notes with the rows.
  rows.clear();
  rows.add(hex("00 B3 B3"));
  EXPECT_EQ(rows.meaning(0), "revision request");
}

// The 25-byte block stays whole, 25 × 3 − 1 = 74 hex characters without the last space, while its
// meaning comes from the 1 + 3 = 4 bytes that header 0x11 describes.
TEST(Trafficrows, LongRowsKeepTheirTimeAndBytes) {
  handclock hand;
  hand.now = 7;
  trafficrows rows(hand.clock());
  std::vector<uint8_t> block = hex("11 B0 01 C2");
  block.resize(25, 0x11);
  rows.add(block, "x-", direction::received);
  EXPECT_EQ(rows.time(0), 7u);
  EXPECT_EQ(rows.dir(0), direction::received);
  EXPECT_EQ(rows.hex(0).size(), 25u * 3 - 1);
  EXPECT_EQ(rows.meaning(0), "chunk request");  // the frame at its start
}

}  // namespace
}  // namespace kx90
