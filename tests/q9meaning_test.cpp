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

// Every byte is written as the rows write it, two hex digits; counts alone are decimal.
TEST(Q9meaning, NamesEveryFrameTheApplicationSends) {
  const std::vector<Case> cases = {
      {"01 B9 01", "poll 01"},
      {"01 B9 0A", "poll 0A"},
      {"02 B8 05 00", "key 05 press"},
      {"02 B8 05 01", "key 05 release"},
      {"02 B8 27 07", "key 27 state 07"},
      {"00 B3", "revision request"},
      {"02 B2 01 08", "block read: block 01 (key table), offset 08"},
      {"02 B2 00 18", "block read: block 00, offset 18"},
      {"03 B1 02 10 01", "memory write: bank 02, address 10 (macro lock), value 01 (unlocked)"},
      {"03 B1 02 10 00", "memory write: bank 02, address 10 (macro lock), value 00 (locked)"},
      {"03 B1 02 10 07", "memory write: bank 02, address 10 (macro lock), value 07"},
      {"03 B1 02 11 01", "memory write: bank 02, address 11, value 01"},
      {"03 B1 01 10 3F", "memory write: bank 01 (key table), address 10, value 3F"},
      {"03 BC 03 2C FF", "configuration write: bank 03, address 2C, value FF"},
      {"03 BC 02 10 01", "configuration write: bank 02, address 10, value 01"},
      {"01 B0 00", "enter download"},
      {"09 B0 01 01 02 03 04 05 06 07 08", "firmware chunk: 8 bytes"},
      {"05 B0 01 11 12 13 14", "firmware chunk: 4 bytes"},
      {"02 B0 01 11", "firmware chunk: 1 byte"},
      {"01 B0 01", "end of firmware"},
      {"01 B0 04", "restart"},
      {"01 B0 05", "reset"},
      // Bytes beyond the command's layout are named, not passed over.
      {"02 B9 01 55", "poll 01 (extra byte 55)"},
      {"01 B3 00", "revision request (extra byte 00)"},
      {"05 B1 02 10 01 77 88",
       "memory write: bank 02, address 10 (macro lock), value 01 (unlocked) (extra bytes 77 88)"},
      {"0A B0 01 01 02 03 04 05 06 07 08 09", "firmware chunk: 8 bytes (extra byte 09)"},
      {"02 B0 05 00", "reset (extra byte 00)"},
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
      {"14 B9 0A 01 00 00", "LED report: key 00 lit"},
      {"15 B9 0A 01 00 00 55", "LED report: key 00 lit (extra byte 55)"},
      {"14 B9 0A FF 00 C0", "LED report: keys 00, 01, 02, 03, 04, 05, 06, 07 lit"},
      {"14 B9 0A 00 81 20", "LED report: keys 08, 0F, 15 lit"},
      {"14 B9 0A 00 00 00", "LED report: no key lit"},
      {"13 B9 00 41 42", "display line 00: \"AB\""},
      {"11 B9 01", "display line 01: \"\""},
      {"15 B9 02 22 5C 07 E9", "display line 02: \"\\\"\\\\\\x07\\xE9\""},
      {"1A B2 00 08 01 02 03 04 05 06 07 08",
       "block reply: block 00, base 08, values 01 02 03 04 05 06 07 08"},
      {"1A B2 01 10 01 02 03 04 05 06 07 08",
       "block reply: block 01 (key table), base 10, values 01 02 03 04 05 06 07 08"},
      {"1B B2 03 18 01 02 03 04 05 06 07 08 09",
       "block reply: block 03, base 18, values 01 02 03 04 05 06 07 08 (extra byte 09)"},
      {"1A B3 01 02 03 04 05 06 07 08 09 0A",
       "revisions: pcb 01 02, core 03 04 05 06, main 07 08 09 0A"},
      {"11 B0 01", "chunk request"},
      {"12 B0 01 00", "chunk request (extra byte 00)"},
      {"11 B0 02", "download reply: code 02, not acted on"},
      {"10 B0", "download reply, empty"},
      {"11 01 00", "ignored reply"},
      {"01 11 00", "cyclic message"},
      {"00 11", "cyclic message"},
      {"61 40 00", "cyclic message"},
      // The program's own requests heard back: an adapter or a line that echoes.
      {"01 B9 01", "echo: poll 01"},
      {"02 B8 05 00", "echo: key 05 press"},
      {"03 B1 02 10 00", "echo: memory write: bank 02, address 10 (macro lock), value 00 (locked)"},
      {"00 B9", "echo: poll, too short"},
      {"00 42", "unknown"},
      {"21 B9 00", "unknown"},
      {"10 B5", "unknown"},
      {"13 B9 0A 01 00", "LED report, too short"},
      {"19 B2 00 08 01 02 03 04 05 06 07", "block reply, too short"},
      {"12 B3 01 02", "revisions, too short"},
      {"10 B9", "display text, too short"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(q9meaning(withsum(c.body), direction::received), c.meaning) << c.body;
}

TEST(Q9meaning, BadChecksumAndCutFramesAreSaidSoAndNothingBeyondIsRead) {
  EXPECT_EQ(q9meaning(hex("02 B8 05 00 C0"), direction::sent), "key 05 press (bad checksum)");
  EXPECT_EQ(q9meaning(hex("11 B0 01 00"), direction::received), "chunk request (bad checksum)");
  // Bytes after the frame belong to nothing (stale bytes of a buffer).
  EXPECT_EQ(q9meaning(hex("01 B9 03 BD 55 66"), direction::sent), "poll 03");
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
