/*
 * Checks frames against fixed byte strings: the data count in the first byte, then the command,
 * the data and a last byte that is the low eight bits of the sum of all bytes before it.
 */
#include "link/protocol.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/hex.h"

namespace kx90 {
namespace {

using testing::hex;
using testing::tohex;

TEST(Buildframe, HeaderCommandDataAndChecksum) {
  const struct {
    uint8_t code;
    std::vector<uint8_t> data;
    const char* frame;
  } cases[] = {
      {command::writememory, {0x02, 0x10, 0x01}, "03 B1 02 10 01 C7"},
      {command::download,
       {downloadcode::data, 1, 2, 3, 4, 5, 6, 7, 8},
       "09 B0 01 01 02 03 04 05 06 07 08 DE"},
      {command::download, {downloadcode::data}, "01 B0 01 B2"},
      {command::revisions, {}, "00 B3 B3"},
      {command::key, {0x05, keystate::release}, "02 B8 05 01 C0"},
      {command::writememory, {0x01, 0x3F, 0xFF}, "03 B1 01 3F FF F3"},  // the sum wraps
      {0xFF, std::vector<uint8_t>(15, 0xFF),
       "0F FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"},
  };
  // Each case's frame string is also printed on failure, to tell which row broke.
  for (const auto& c : cases) EXPECT_EQ(tohex(buildframe(c.code, c.data)), c.frame) << c.frame;
}

// Sixteen data bytes would not fit the header's four bits, so the header stays 0F and the frame is
// 18 bytes: header, command, fifteen data bytes, checksum.
TEST(Buildframe, KeepsTheHeaderTrueForTooMuchData) {
  const frame f = buildframe(command::poll, std::vector<uint8_t>(16, 0x01));
  ASSERT_EQ(f.size(), 18u);
  EXPECT_EQ(f[0], 0x0F);
  EXPECT_EQ(f.back(), checksum(std::span(f).first(17)));
}

TEST(Checksum, TheLowEightBitsOfTheSum) {
  EXPECT_EQ(checksum({}), 0x00);
  EXPECT_EQ(checksum(hex("00 B3")), 0xB3);
  EXPECT_EQ(checksum(hex("14 B9 0A 01 00 00")), 0xD8);
  EXPECT_EQ(checksum(hex("FF 01")), 0x00);
  frame f = hex("01 B9 0A");
  appendsum(f);
  EXPECT_EQ(tohex(f), "01 B9 0A C4");
}

}  // namespace
}  // namespace kx90
