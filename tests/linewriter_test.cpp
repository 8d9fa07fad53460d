#include "platform/linewriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>

#include "support/hex.h"

namespace kx90 {
namespace {

using testing::hex;
using testing::tohex;

// A line that answers each hand-over from a script: a number of bytes to
// take (more than offered takes all), or a negated errno. An empty script
// takes everything.
struct scriptedline {
  std::deque<long> answers;
  std::vector<uint8_t> taken;
  int calls = 0;
  long operator()(std::span<const uint8_t> bytes) {
    ++calls;
    long n = static_cast<long>(bytes.size());
    if (!answers.empty()) {
      n = std::min(answers.front(), n);
      answers.pop_front();
    }
    if (n > 0) taken.insert(taken.end(), bytes.begin(), bytes.begin() + n);
    return n;
  }
};

struct LinewriterTest : ::testing::Test {
  scriptedline line;
  linewriter out{[this](std::span<const uint8_t> b) { return line(b); }};
  std::vector<bool> changes;
  void SetUp() override {
    out.blockedchanged = [this](bool on) { changes.push_back(on); };
  }
  linewriter::outcome write(std::string_view hextext) { return out.write(hex(hextext)); }
};

TEST_F(LinewriterTest, AnIdleLineTakesEachWriteAtOnce) {
  EXPECT_EQ(write("01 B9 01 BB"), linewriter::outcome::sent);
  EXPECT_EQ(write("02 B8 05 00 BF"), linewriter::outcome::sent);
  EXPECT_EQ(line.calls, 2);
  EXPECT_EQ(tohex(line.taken), "01 B9 01 BB 02 B8 05 00 BF");
  EXPECT_EQ(out.waiting(), 0u);
  EXPECT_TRUE(changes.empty());
}

// Refusals and partial takes in any mix: every byte arrives once, in the
// order written, and the blocked state follows whether the line moves.
TEST_F(LinewriterTest, RefusedBytesWaitInOrderUntilTheLineTakesThem) {
  line.answers = {-EAGAIN, -EAGAIN, 2, -EWOULDBLOCK, 0};
  EXPECT_EQ(write("01 B9 01 BB"), linewriter::outcome::waiting);
  EXPECT_TRUE(out.blocked());
  EXPECT_EQ(write("02 B8 05 00 BF"), linewriter::outcome::waiting);  // refused again
  EXPECT_EQ(out.waiting(), 9u);
  EXPECT_EQ(out.drain(), linewriter::outcome::waiting);  // 2 taken, then refused
  EXPECT_EQ(out.waiting(), 7u);
  EXPECT_EQ(write("03 B1 01 00 07 BC"), linewriter::outcome::waiting);  // took 0
  EXPECT_EQ(out.drain(), linewriter::outcome::sent);
  EXPECT_FALSE(out.blocked());
  EXPECT_EQ(tohex(line.taken), "01 B9 01 BB 02 B8 05 00 BF 03 B1 01 00 07 BC");
  EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));

  // Taken a few bytes at a time, a write straight after the first piece.
  line.taken.clear();
  line.answers = {3, -EAGAIN, 1, 1};
  EXPECT_EQ(write("01 B9 01 BB"), linewriter::outcome::waiting);
  EXPECT_EQ(write("01 B9 02 BC"), linewriter::outcome::sent);
  EXPECT_EQ(tohex(line.taken), "01 B9 01 BB 01 B9 02 BC");
}

TEST_F(LinewriterTest, ARealErrorFailsAndClearForgetsTheWaitingBytes) {
  for (const long error : {-EIO, -ENXIO, -EBADF}) {
    line.answers = {error};
    EXPECT_EQ(write("01 B9 01 BB"), linewriter::outcome::failed) << error;
    line.answers = {-EAGAIN, error};
    EXPECT_EQ(write("01 B9 01 BB"), linewriter::outcome::waiting);
    EXPECT_EQ(out.drain(), linewriter::outcome::failed) << error;
    out.clear();
    EXPECT_EQ(out.waiting(), 0u);
    EXPECT_FALSE(out.blocked());
  }
  EXPECT_TRUE(line.taken.empty());
}

TEST_F(LinewriterTest, ALineThatNeverTakesIsGivenUpAtTheLimit) {
  line.answers.assign(10, -EAGAIN);
  std::vector<uint8_t> half(linewriter::kMostWaiting / 2, 0x55);
  EXPECT_EQ(out.write(half), linewriter::outcome::waiting);
  EXPECT_EQ(out.write(half), linewriter::outcome::waiting);
  EXPECT_EQ(out.write(hex("01")), linewriter::outcome::failed);
  EXPECT_EQ(out.waiting(), linewriter::kMostWaiting);
}

}  // namespace
}  // namespace kx90
