#include "link/q9serial.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/linkparts.h"

namespace kx90 {
namespace {

using testing::hex;
using testing::tohex;

struct Q9serialTest : ::testing::Test, testing::linkparts {
  std::vector<std::string> frames;
  std::vector<std::string> skips;
  std::vector<std::string> names;
  fanout<arrival>::subscription heard;
  fanout<std::string>::subscription named;

  void SetUp() override {
    heard = testing::hear(
        link.arrivals,
        [this](const framebuffer& f) {
          frames.push_back(tohex(std::span(f).first(framedatalength(f[0]) + 3)));
        },
        [this](const std::string& t) { skips.push_back(t); });
    named = link.newname.listen([this](const std::string& n) { names.push_back(n); });
  }
};

TEST_F(Q9serialTest, CutsFramesFromReads) {
  struct Case {
    std::vector<std::string> reads;
    std::vector<std::string> frames;
    std::vector<std::string> skips;
  };
  const std::vector<Case> cases = {
      {{"02 B8", "05 00 BF"}, {"02 B8 05 00 BF"}, {}},
      {{"02 B8 05 00 BF 00 B3 B3"}, {"02 B8 05 00 BF", "00 B3 B3"}, {}},
      {{"40 02 B8 05 00 BF"}, {"02 B8 05 00 BF"}, {"EParse 40 "}},
      {{"3A 70 00 B3 B3"}, {}, {}},  // 3A waits for 13 bytes in all
      {{"3A 70 00 B3 B3", "00 B3 B3 00 B3 B3 00 B3 B3 00 B3"},
       {"00 B3 B3", "00 B3 B3", "00 B3 B3", "00 B3 B3"},
       {"EParse 3A 70 "}},
      {{"0F 01 02 03 04 05 06 07 08 09 0A"}, {}, {}},  // 15 data bytes announced
      {{"", "00 B3 B3", ""}, {"00 B3 B3"}, {}},
  };
  for (const auto& c : cases) {
    testing::fakeserial p;
    q9serial l{p, settings, boxes};
    std::vector<std::string> got, skipped;
    const auto heardhere = testing::hear(
        l.arrivals,
        [&](const framebuffer& f) {
          got.push_back(tohex(std::span(f).first(framedatalength(f[0]) + 3)));
        },
        [&](const std::string& t) { skipped.push_back(t); });
    for (const auto& r : c.reads) p.deliver(r);
    EXPECT_EQ(got, c.frames) << c.reads[0];
    EXPECT_EQ(skipped, c.skips) << c.reads[0];
  }
}

// Where a frame is due (after a good or a damaged one), bytes that fail the
// checksum as a whole are a damaged frame; anywhere else, or when a good
// frame starts inside them, they are stray bytes. Every byte is told once.
// Each case ends in good frames, which a byte announcing a long frame waits for.
TEST_F(Q9serialTest, TellsDamagedFramesApartFromStrayBytes) {
  struct Case {
    const char* name;
    std::vector<std::string> reads;
    std::vector<std::string> told;  // frames as hex, the rest as hear() gives them
  };
  const std::vector<Case> cases = {
      {"a damaged frame between good ones",
       {"00 B3 B3 14 B9 0A 01 00 00 D9 00 B3 B3"},
       {"00 B3 B3", "EChecksum 14 B9 0A 01 00 00 D9 "}},
      {"a damaged frame cut across reads",
       {"00 B3 B3 14 B9", "0A 01 00 00 D9 00", "B3 B3"},
       {"00 B3 B3", "EChecksum 14 B9 0A 01 00 00 D9 "}},
      {"two damaged frames in a row",
       {"00 B3 B3 00 B3 B4 00 B4 B3"},
       {"00 B3 B3", "EChecksum 00 B3 B4 ", "EChecksum 00 B4 B3 "}},
      {"a stray byte before a good frame is no damaged frame",
       {"00 B3 B3 40 02 B8 05 00 BF"},
       {"00 B3 B3", "EParse 40 ", "02 B8 05 00 BF"}},
      {"nothing is due before the first good frame",
       {"14 B9 0A 01 00 00 D9"},
       {"EParse 14 B9 0A 01 00 00 D9 "}},
      {"stray bytes after a damaged frame",
       {"00 B3 B3 00 B3 B4 70"},
       {"00 B3 B3", "EChecksum 00 B3 B4 ", "EParse 70 "}},
  };
  for (const auto& c : cases) {
    testing::fakeserial p;
    q9serial l{p, settings, boxes};
    std::vector<std::string> told;
    const auto heardhere = testing::hear(
        l.arrivals,
        [&](const framebuffer& f) {
          told.push_back(tohex(std::span(f).first(framedatalength(f[0]) + 3)));
        },
        [&](const std::string& t) { told.push_back(t); });
    for (const auto& r : c.reads) p.deliver(r);
    p.deliver("00 B3 B3 00 B3 B3 00 B3 B3 00 B3 B3 00 B3 B3");
    EXPECT_EQ(l.held() + l.unread(), 0) << c.name;
    while (!told.empty() && told.back() == "00 B3 B3") told.pop_back();
    if (c.told.back() == "00 B3 B3") told.push_back("00 B3 B3");
    EXPECT_EQ(told, c.told) << c.name;
  }
}

// A damaged frame that waits for more bytes is held, not lost; a port change
// tells it, and whatever the old port left unread, as the stray bytes they
// have become.
TEST_F(Q9serialTest, HeldBytesAreToldWhenThePortChanges) {
  port.portnames();
  link.portopen(0);
  port.deliver("00 B3 B3 14 B9 0A 01 00 00 D9");  // B9 waits for twelve bytes
  EXPECT_EQ(link.held(), 1);
  EXPECT_EQ(link.unread(), 6);
  EXPECT_TRUE(skips.empty());
  link.portopen(1);
  // The unfinished frame's bytes go with their port; the new one starts clean.
  EXPECT_EQ(skips, std::vector<std::string>{"EParse 14 B9 0A 01 00 00 D9 "});
  EXPECT_EQ(link.held(), 0);
  EXPECT_EQ(link.unread(), 0);
  frames.clear();
  port.deliver("00 B3 B3");
  EXPECT_EQ(frames, std::vector<std::string>{"00 B3 B3"});
  EXPECT_EQ(skips.size(), 1u);
}

// A frame's time is when its last byte was read, not when it was handled:
// a handler that runs the event loop for a while delays no frame's time.
TEST_F(Q9serialTest, FramesCarryTheTimeTheirLastByteWasRead) {
  std::vector<std::pair<std::string, uint64_t>> got;
  heard = link.arrivals.listen([&](const arrival& a) {
    if (a.what == arrival::kind::frame) {
      got.emplace_back(tohex(std::span(*a.f).first(3)), a.micros);
      if (got.size() == 2) {  // as if a modal box ran the event loop
        port.readat = 900;
        port.deliver("00 B5 B5");
        port.readat = 5000;
      }
    }
    if (a.what == arrival::kind::badsum) got.emplace_back("bad", a.micros);
  });
  port.readat = 100;
  port.deliver("00 B3");
  port.readat = 200;
  port.deliver("B3 00 B4 B4");
  port.readat = 300;
  port.deliver("00 B3 B4");  // damaged; known as such once the next frame is in
  port.readat = 400;
  port.deliver("00 B3 B3 00 B3 B3 00 B3 B3");
  got.resize(std::min<std::size_t>(got.size(), 5));
  const std::vector<std::pair<std::string, uint64_t>> expected = {
      {"00 B3 B3", 200}, {"00 B4 B4", 200}, {"00 B5 B5", 900}, {"bad", 300}, {"00 B3 B3", 400}};
  EXPECT_EQ(got, expected);
}

TEST_F(Q9serialTest, FrameBufferKeepsStaleTailAndChecksum) {
  port.deliver("03 B1 02 10 01 C7");
  port.deliver("00 B3 B3");
  EXPECT_EQ(tohex(std::span(link.incmd).first(6)), "00 B3 B3 10 01 C7");
  // Refused candidates touch no place beyond their data: the 30 after
  // "01 00 00" does not land where the stale 10 is.
  port.deliver("03 B1 02 10 01 C7");
  port.deliver("01 00 00 30 00 B3 B3");
  EXPECT_EQ(skips, std::vector<std::string>{"EChecksum 01 00 00 30 "});
  EXPECT_EQ(tohex(std::span(link.incmd).first(6)), "00 B3 B3 10 01 C7");
}

TEST_F(Q9serialTest, FramesWrapAroundTheRingEnd) {
  // 83 three-byte frames bring the indices to 249; the next frames wrap.
  std::string many;
  for (int i = 0; i < 83; ++i) many += "00 B3 B3 ";
  port.deliver(many);
  ASSERT_EQ(link.outp, 249);
  port.deliver("14 B9 0A 01 00 00 D8 02 B8 05");
  port.deliver("00 BF");
  EXPECT_EQ(frames.size(), 85u);
  EXPECT_EQ(frames[83], "14 B9 0A 01 00 00 D8");
  EXPECT_EQ(frames[84], "02 B8 05 00 BF");
  EXPECT_EQ(link.inp, link.outp);
  EXPECT_EQ(link.outp, 5);
}

TEST_F(Q9serialTest, LargeReadsLoseNoByte) {
  // 4 KiB in one read, far more than the ring holds, behind a stray byte
  // that announces a long frame.
  std::string big = "3F ";
  for (int i = 0; i < 1000; ++i) big += "01 B9 05 BF ";
  port.deliver(big + "02 B8");
  EXPECT_EQ(frames.size(), 1000u);
  EXPECT_EQ(skips, std::vector<std::string>{"EParse 3F "});
  EXPECT_EQ(link.unread(), 2);  // the start of the next frame waits
  port.deliver("05 00 BF");
  EXPECT_EQ(frames.back(), "02 B8 05 00 BF");
  EXPECT_EQ(link.unread(), 0);
}

TEST_F(Q9serialTest, FailingHandlerMovesOnAndClearsTheGuard) {
  int calls = 0;
  heard = testing::hear(link.arrivals, [&](const framebuffer& f) {
    ++calls;
    frames.push_back(tohex(std::span(f).first(3)));
    if (calls == 1) throw std::out_of_range("slice");
  });
  EXPECT_THROW(port.deliver("00 B3 B3 00 B4 B4"), std::out_of_range);
  EXPECT_EQ(frames, (std::vector<std::string>{"00 B3 B3", "00 B4 B4"}));
  EXPECT_EQ(link.unread(), 0);
  port.deliver("00 B5 B5");  // the guard was cleared: the link still receives
  EXPECT_EQ(calls, 3);
}

TEST_F(Q9serialTest, NestedNotificationIsDeferredNotLost) {
  int calls = 0;
  heard = testing::hear(link.arrivals, [&](const framebuffer& f) {
    frames.push_back(tohex(std::span(f).first(3)));
    if (++calls == 1) port.deliver("00 B5 B5");  // as if a modal box ran the event loop
  });
  port.deliver("00 B3 B3 00 B4 B4");
  EXPECT_EQ(frames, (std::vector<std::string>{"00 B3 B3", "00 B4 B4", "00 B5 B5"}));
}

TEST_F(Q9serialTest, PortopenOpensWithLineSettingsAndRemembersThePort) {
  port.portnames();
  link.portopen(1);
  EXPECT_TRUE(link.serialopen);
  EXPECT_EQ(link.portname, "ttyS0");
  EXPECT_EQ(port.settings, linesettings{});
  EXPECT_EQ(port.settings.baud, 38400);
  EXPECT_EQ(port.settings.parity, parity::odd);
  EXPECT_EQ(port.settings.stopbits, 2);
  EXPECT_EQ(settings.getstring("controlport"), "ttyS0");
  EXPECT_EQ(names, std::vector<std::string>{"ttyS0"});
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(Q9serialTest, PortopenFailureAndNone) {
  port.portnames();
  port.openresult = false;
  link.portopen(0);
  EXPECT_FALSE(link.serialopen);
  EXPECT_EQ(link.portname, "None");
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Error opening Controller serial port"});
  EXPECT_EQ(settings.findconfig("controlport"), 0);
  EXPECT_FALSE(settings.cfound());

  port.openresult = true;
  link.portopen(0);
  link.portopen(-1);
  EXPECT_FALSE(link.serialopen);
  EXPECT_EQ(link.portname, "None");
  EXPECT_FALSE(port.opened);
  EXPECT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(names, (std::vector<std::string>{"None", "ttyUSB0", "None"}));
}

TEST_F(Q9serialTest, WritesOnlyWhileOpenAndStopsWhenThePortIsLost) {
  const auto poll = hex("01 B9 01 BB");
  link.write(poll);
  EXPECT_TRUE(port.written.empty());
  port.portnames();
  link.portopen(0);
  link.write(poll);
  EXPECT_EQ(tohex(port.written), "01 B9 01 BB");
  port.opened = false;
  port.lost();
  EXPECT_FALSE(link.serialopen);
  link.write(poll);
  EXPECT_EQ(port.written.size(), 4u);
}

// A write the line refuses so badly that the service closes the port.
struct failingserial : testing::fakeserial {
  void write(std::span<const uint8_t>) override {
    opened = false;
    if (lost) lost();
  }
};

TEST_F(Q9serialTest, SaysWhyAFrameWasNotSent) {
  failingserial p;
  q9serial l{p, settings, boxes};
  const auto poll = hex("01 B9 01 BB");
  EXPECT_FALSE(l.write(poll));
  EXPECT_EQ(l.whynot(), "no port");
  p.portnames();
  l.portopen(0);
  EXPECT_FALSE(l.write(poll));
  EXPECT_EQ(l.whynot(), "port lost");
  EXPECT_FALSE(l.write(poll));
  EXPECT_EQ(l.whynot(), "no port");
}

// A port that will not open: the fixed text, and beneath it the service's
// reason (its wording is the open-failure test's).
TEST_F(Q9serialTest, AnOpenFailureShowsTheFixedTextWithTheReason) {
  port.failure = "Permission denied\nJoin the group \"dialout\" and log in again.";
  port.portnames();
  port.openresult = false;
  link.portopen(0);
  ASSERT_EQ(boxes.texts, std::vector<std::string>{"Error opening Controller serial port"});
  EXPECT_EQ(boxes.details[0], port.failure);
}

TEST_F(Q9serialTest, TryopenIsQuietAndReportsOnlySuccessAndLoss) {
  int losses = 0;
  const auto lost = link.line.listen([&](q9serial::lineevent e) {
    if (e == q9serial::lineevent::lost) ++losses;
  });
  port.portnames();
  port.openresult = false;
  EXPECT_FALSE(link.tryopen(0));
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_TRUE(names.empty());
  port.openresult = true;
  EXPECT_TRUE(link.tryopen(0));
  EXPECT_EQ(names, std::vector<std::string>{"ttyUSB0"});
  EXPECT_EQ(settings.getstring("controlport"), "ttyUSB0");
  port.opened = false;
  port.lost();
  EXPECT_EQ(losses, 1);
  EXPECT_FALSE(link.serialopen);
}

}  // namespace
}  // namespace kx90
