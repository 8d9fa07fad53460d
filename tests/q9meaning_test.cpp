#include "link/q9meaning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/hex.h"

namespace kx90 {
namespace {

using testing::hex;

// The frame's bytes with their checksum appended.
std::vector<uint8_t> withsum(std::string_view body) {
  auto bytes = hex(body);
  uint8_t sum = 0;
  for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
  bytes.push_back(sum);
  return bytes;
}

struct Case {
  std::string body;  // the frame without its checksum
  std::string meaning;
};

TEST(Q9meaning, NamesEveryFrameTheApplicationSends) {
  const std::vector<Case> cases = {
      {"01 B9 01", "poll 1"},
      {"01 B9 0A", "poll 10"},
      {"02 B8 05 00", "key 5 press"},
      {"02 B8 05 01", "key 5 release"},
      {"02 B8 27 07", "key 39 state 07"},
      {"00 B3", "revision request"},
      {"02 B2 01 08", "block read: block 1, offset 8"},
      {"03 B1 02 10 01", "memory write: bank 2, address 16, value 1"},
      {"03 BC 03 2C FF", "configuration write: bank 3, address 44, value 255"},
      {"01 B0 00", "enter download"},
      {"09 B0 01 01 02 03 04 05 06 07 08", "firmware chunk: 8 bytes"},
      {"05 B0 01 11 12 13 14", "firmware chunk: 4 bytes"},
      {"01 B0 01", "end of firmware"},
      {"01 B0 04", "restart"},
      {"01 B0 05", "reset"},
      // Not the protocol's: an unknown command, sub-code or class, and
      // frames too short for the fields their command has.
      {"00 42", "unknown"},
      {"01 B0 07", "unknown"},
      {"11 B9 01", "unknown"},
      {"00 B9", "poll, too short"},
      {"01 B8 05", "key, too short"},
      {"01 B2 01", "block read, too short"},
      {"02 B1 02 10", "memory write, too short"},
      {"00 B0", "download, too short"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(q9meaning(withsum(c.body), direction::sent), c.meaning) << c.body;
}

TEST(Q9meaning, NamesEveryFrameTheKeyboardSends) {
  const std::vector<Case> cases = {
      {"14 B9 0A 01 00 00", "LED report: key 0 lit"},
      {"14 B9 0A FF 00 C0", "LED report: keys 0, 1, 2, 3, 4, 5, 6, 7 lit"},
      {"14 B9 0A 00 81 20", "LED report: keys 8, 15, 21 lit"},
      {"14 B9 0A 00 00 00", "LED report: no key lit"},
      {"13 B9 00 41 42", "display line 0: \"AB\""},
      {"11 B9 01", "display line 1: \"\""},
      {"15 B9 02 22 5C 07 E9", "display line 2: \"\\\"\\\\\\x07\\xE9\""},
      {"1A B2 00 08 01 02 03 04 05 06 07 08",
       "block reply: block 0, base 8, values 01 02 03 04 05 06 07 08"},
      {"1A B3 01 02 03 04 05 06 07 08 09 0A",
       "revisions: pcb 01 02, core 03 04 05 06, main 07 08 09 0A"},
      {"11 B0 01", "chunk request"},
      {"11 01 00", "ignored reply"},
      {"01 11 00", "cyclic message"},
      {"00 11", "cyclic message"},
      {"61 40 00", "cyclic message"},
      {"21 B9 00", "unknown"},
      {"11 B0 02", "unknown"},
      {"10 B5", "unknown"},
      {"01 B9 01", "unknown"},  // a poll is never received
      {"13 B9 0A 01 00", "LED report, too short"},
      {"19 B2 00 08 01 02 03 04 05 06 07", "block reply, too short"},
      {"12 B3 01 02", "revisions, too short"},
      {"10 B9", "display text, too short"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(q9meaning(withsum(c.body), direction::received), c.meaning) << c.body;
}

TEST(Q9meaning, BadChecksumAndCutFramesAreSaidSoAndNothingBeyondIsRead) {
  EXPECT_EQ(q9meaning(hex("02 B8 05 00 C0"), direction::sent), "key 5 press (bad checksum)");
  EXPECT_EQ(q9meaning(hex("11 B0 01 00"), direction::received), "chunk request (bad checksum)");
  // Bytes after the frame belong to nothing (stale bytes of a buffer).
  EXPECT_EQ(q9meaning(hex("01 B9 03 BD 55 66"), direction::sent), "poll 3");
  // The header claims more than there is: the view over the bytes is all
  // the decoder has, so a frame cut short stays unread.
  const auto whole = withsum("1A B2 00 08 01 02 03 04 05 06 07 08");
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + size);
    EXPECT_EQ(q9meaning(cut, direction::received), "unknown (cut short)") << size;
  }
}

}  // namespace
}  // namespace kx90
