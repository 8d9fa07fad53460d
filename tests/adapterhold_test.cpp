#include "sim/adapterhold.h"

#include <gtest/gtest.h>

namespace kx90::sim {
namespace {

std::vector<uint8_t> bytes(size_t n, uint8_t first = 0) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
  return v;
}

// Bytes wait for the next expiry of a free-running 16-tick timer, except
// that 62 of them go on at once and start the timer again.
TEST(Adapterhold, HoldsBytesUntilTheTimerExpiresOrAPacketIsFull) {
  adapterhold hold(16);
  EXPECT_TRUE(hold.take(bytes(4), 0).empty());
  EXPECT_EQ(hold.due(), 16u);
  EXPECT_TRUE(hold.expire(15).empty());
  EXPECT_EQ(hold.expire(16), bytes(4));

  EXPECT_TRUE(hold.take(bytes(4, 10), 20).empty());
  EXPECT_EQ(hold.due(), 32u);                            // the timer kept its phase
  EXPECT_EQ(hold.take(bytes(2, 20), 40), bytes(4, 10));  // expired at 32, before these came
  EXPECT_EQ(hold.due(), 48u);

  const auto burst = bytes(100, 30);
  auto out = hold.take(burst, 50);
  ASSERT_EQ(out.size(), 2u + 62u);  // the 2 released at 48, then the burst's first packet
  EXPECT_EQ(out.front(), 20);
  EXPECT_EQ(out[2], 30);
  EXPECT_EQ(hold.held(), 38u);
  EXPECT_EQ(hold.due(), 66u);
  EXPECT_TRUE(hold.expire(65).empty());
  out = hold.expire(66);
  ASSERT_EQ(out.size(), 38u);
  EXPECT_EQ(out.back(), burst.back());

  // After a long quiet spell a byte still waits less than one period.
  EXPECT_TRUE(hold.take(bytes(1), 1000).empty());
  EXPECT_GT(hold.due(), 1000u);
  EXPECT_LE(hold.due(), 1016u);
}

TEST(Adapterhold, NoPeriodHoldsNothing) {
  adapterhold hold(0);
  EXPECT_EQ(hold.take(bytes(5), 7), bytes(5));
  EXPECT_TRUE(hold.expire(100).empty());
  EXPECT_EQ(hold.held(), 0u);
}

}  // namespace
}  // namespace kx90::sim
