#include "link/linkhealth.h"

#include <gtest/gtest.h>

#include <set>

#include "link/q9sr.h"
#include "panel/panelcontroller.h"
#include "support/fakes.h"

namespace kx90 {
namespace {

using testing::hex;

framebuffer frameof(std::string_view hextext) {
  framebuffer f{};
  const auto bytes = hex(hextext);
  std::copy(bytes.begin(), bytes.end(), f.begin());
  return f;
}

// The keyboard's answer to a read of eight bytes at block, offset; the key
// table block carries the codes of table from offset on.
framebuffer readreply(uint8_t block, uint8_t offset, const std::array<uint8_t, 64>& table = {}) {
  frame f{0x1A, 0xB2, block, offset};
  for (int i = 0; i < 8; ++i)
    f.push_back(block == 1 && offset + i < 64 ? table[offset + i] : uint8_t{0});
  q9sr::appendsum(f);
  framebuffer b{};
  std::copy(f.begin(), f.end(), b.begin());
  return b;
}

// A panel whose keys hold the codes 0x40 + key and write them through the
// protocol module.
struct writingpanel : testing::quietpanel {
  q9sr* sr = nullptr;
  void write2kx90(int key) override { sr->Wrteeprom(1, key, 0x40 + key); }
};

// The real controller's ticks, every frame it sends watched on its way out,
// and a keyboard that keeps the key codes written to it (except on its stuck
// keys) and answers reads when asked to.
struct LinkhealthTest : ::testing::Test {
  int64_t now = 0;
  linkhealth health{[this] { return now; }};
  testing::recordingwriter wire;
  q9sr sr{wire};
  incoming arrivals;
  writingpanel host;
  std::array<uint8_t, 64> table{};
  std::set<int> stuck;
  testing::recordingboxes boxes;
  panelcontroller controller{sr, host, boxes};
  std::set<std::string> shown;  // every transfer text seen after a tick

  void SetUp() override {
    host.sr = &sr;
    health.follow(sr.road(), arrivals);
    keywrites_ = sr.road().listen([this](const sentframe& f) {
      if (f.bytes.size() == 6 && f.bytes[1] == 0xB1 && f.bytes[2] == 1 && !stuck.count(f.bytes[3]))
        table.at(f.bytes[3]) = f.bytes[4];
    });
    health.opened("ttyUSB0", "38400 8O2");
  }

  void tick(bool answer) {
    const size_t before = wire.frames.size();
    controller.Timer1_Action();
    health.ticked(controller.transfer());
    shown.insert(health.transfertext());
    now += 50;
    if (wire.frames.size() == before) return;
    const auto sentframe = hex(wire.frames.back());
    if (answer && sentframe.size() == 5 && sentframe[1] == 0xB2)
      health.received(readreply(sentframe[2], sentframe[3], table));
  }
  void ticks(int n, bool answer) {
    for (int i = 0; i < n; ++i) tick(answer);
  }

 private:
  fanout<sentframe>::subscription keywrites_;
};

TEST_F(LinkhealthTest, KeyboardStateFollowsTheTraffic) {
  linkhealth fresh([this] { return now; });
  EXPECT_EQ(fresh.text(), "No port  |  Not connected");
  EXPECT_TRUE(fresh.dimmed());

  EXPECT_EQ(health.text(), "ttyUSB0 \u00B7 38400 8O2  |  Not connected");
  const auto poll = hex("01 B9 01 BB");
  health.sent(poll);
  now = 20;
  health.received(frameof("01 11 00 12"));
  EXPECT_EQ(health.statetext(), "Answering");
  EXPECT_FALSE(health.dimmed());

  // Silence counts from the first unanswered request, not from the last reply.
  now = 400;
  health.sent(poll);
  now = 1399;
  health.sent(poll);
  EXPECT_EQ(health.statetext(), "Answering");
  now = 1400;
  EXPECT_EQ(health.statetext(), "No answer");
  EXPECT_TRUE(health.dimmed());
  health.received(frameof("01 11 00 12"));
  EXPECT_EQ(health.statetext(), "Answering");

  // Key presses and writes get no reply by design: no alarm however long.
  health.sent(hex("02 B8 05 00 BF"));
  health.sent(hex("03 B1 01 00 07 BC"));
  now = 9000;
  EXPECT_EQ(health.statetext(), "Answering");

  health.lost();
  EXPECT_EQ(health.text(), "ttyUSB0 \u00B7 38400 8O2  |  Port lost");
  health.closed();
  EXPECT_EQ(health.text(), "No port  |  Not connected");
  health.opened("Simulated keyboard", "");
  EXPECT_EQ(linetext(linesettings{}), "38400 8O2");
  EXPECT_EQ(health.porttext(), "Simulated keyboard");
}

// A line that refuses bytes says so once it has done so for two seconds,
// ahead of the silence it causes, and only while the port is open.
TEST_F(LinkhealthTest, ALineRefusingBytesIsShownBlockedAfterTwoSeconds) {
  const auto poll = hex("01 B9 01 BB");
  health.sent(poll);
  health.received(frameof("01 11 00 12"));
  health.blocked(true);
  health.sent(poll);
  now += linkhealth::kBlockedMs - 1;
  EXPECT_EQ(health.statetext(), "No answer");
  health.blocked(true);  // refused again: the wait still counts from the first refusal
  now += 1;
  EXPECT_EQ(health.text(), "ttyUSB0 \u00B7 38400 8O2  |  Line blocked");
  EXPECT_TRUE(health.dimmed());
  health.blocked(false);
  health.received(frameof("01 11 00 12"));
  EXPECT_EQ(health.statetext(), "Answering");

  health.blocked(true);
  now += 5000;
  health.lost();
  EXPECT_EQ(health.statetext(), "Port lost");
  health.opened("ttyUSB0", "38400 8O2");
  EXPECT_EQ(health.statetext(), "Not connected");
  health.blocked(true);
  health.closed();
  health.blocked(true);
  now += 5000;
  EXPECT_EQ(health.statetext(), "Not connected");
}

// A port that will not open is named with its reason from the moment it
// failed until a port opens or none is chosen; a lost port refused on its
// return says why.
TEST_F(LinkhealthTest, ARefusedPortIsNamedWithItsReason) {
  health.lost();
  health.refused("ttyS0", "permission denied", true);
  EXPECT_EQ(health.text(), "ttyS0: permission denied \u2014 retrying  |  Not connected");
  EXPECT_TRUE(health.dimmed());
  EXPECT_FALSE(health.portopen());
  health.refused("ttyS0", "in use by kx90 (process 4242)", false);
  EXPECT_EQ(health.porttext(), "ttyS0: in use by kx90 (process 4242)");
  health.opened("ttyS0", "38400 8O2");
  EXPECT_EQ(health.porttext(), "ttyS0 \u00B7 38400 8O2");
  health.refused("ttyS1", "no such file or directory", true);
  health.closed();
  EXPECT_EQ(health.text(), "No port  |  Not connected");
}

// With "Test" ticked no polls go out: the silence of polls sent before says
// nothing, while a request actually sent still wants its answer.
TEST_F(LinkhealthTest, WithPollsOffOnlyRequestsSentAwaitAnAnswer) {
  bool test = false;
  controller.testf = [&] { return test; };
  tick(false);  // a poll the keyboard leaves unanswered
  test = true;
  const size_t sent = wire.frames.size();
  ticks(60, false);
  EXPECT_EQ(wire.frames.size(), sent);
  EXPECT_EQ(health.text(), "ttyUSB0 \u00B7 38400 8O2  |  Polling off (Test)");
  EXPECT_FALSE(health.dimmed());

  sr.rqversion();
  ticks(19, false);
  EXPECT_EQ(health.statetext(), "Polling off (Test)");
  tick(false);
  EXPECT_EQ(health.statetext(), "No answer");
  EXPECT_TRUE(health.dimmed());
  health.received(frameof("01 11 00 12"));
  EXPECT_EQ(health.statetext(), "Polling off (Test)");

  test = false;
  tick(false);
  EXPECT_EQ(health.statetext(), "Answering");
  ticks(20, false);
  EXPECT_EQ(health.statetext(), "No answer");
}

// Keys from a key file are said to be missing from the keyboard until a
// write has sent them all or a read has replaced them.
TEST_F(LinkhealthTest, LoadedKeysAreShownUnwrittenUntilWrittenOrRead) {
  const std::string note = "  |  Keys loaded, not written";
  sr.goodconfig = true;
  sr.uconfig[panelcontroller::kLockByte] = 1;
  controller.kmax = 3;
  controller.keysunwritten = true;
  tick(true);
  EXPECT_NE(health.text().find(note), std::string::npos) << health.text();
  controller.Writekeys();
  ticks(3, true);
  EXPECT_NE(health.text().find(note), std::string::npos) << health.text();
  ticks(2, true);
  EXPECT_EQ(health.text().find(note), std::string::npos) << health.text();

  controller.keysunwritten = true;
  controller.Readkeys();
  tick(true);
  EXPECT_EQ(health.text().find(note), std::string::npos) << health.text();
}

TEST_F(LinkhealthTest, ExpectsReplyOnlyForPollsReadsAndRevisions) {
  const std::pair<const char*, bool> cases[] = {
      {"01 B9 01 BB", true},
      {"02 B2 01 08 BD", true},
      {"00 B3 B3", true},
      {"02 B8 05 00 BF", false},
      {"03 B1 01 00 07 BC", false},
      {"1A B2", false},
      {"01", false},
      {"", false},
  };
  for (const auto& [frame, expected] : cases)
    EXPECT_EQ(linkhealth::expectsreply(hex(frame)), expected) << frame;
}

TEST_F(LinkhealthTest, TransfersShowProgressAndWhatArrived) {
  struct run {
    const char* name;
    void (panelcontroller::*start)();
    int32_t kmax;
    bool answer;
    const char* during;
    const char* result;
  };
  const run runs[] = {
      {"read keys", &panelcontroller::Readkeys, 25, true, "Reading keys 2/4", "Read 26 keys"},
      {"read keys, 24", &panelcontroller::Readkeys, 23, true, "Reading keys 2/3", "Read 24 keys"},
      {"read keys, silent", &panelcontroller::Readkeys, 25, false, "Reading keys 4/4",
       "Read keys: no answer"},
      {"read configuration", &panelcontroller::Readconfig, 23, true, "Reading configuration 9/16",
       "Read configuration"},
      {"read configuration, silent", &panelcontroller::Readconfig, 23, false,
       "Reading configuration 16/16", "Read configuration: no answer"},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.name);
    shown.clear();
    controller.kmax = r.kmax;
    (controller.*r.start)();
    ticks(20, r.answer);
    EXPECT_TRUE(shown.count(r.during));
    now += linkhealth::kLateRepliesMs;
    EXPECT_EQ(health.transfertext(), r.result);
  }
}

TEST_F(LinkhealthTest, AWriteCountsItsKeysAndAnAbandonedTransferLeavesNoResult) {
  controller.kmax = 25;
  sr.goodconfig = true;
  sr.uconfig[panelcontroller::kLockByte] = 1;
  controller.Writekeys();
  ticks(13, false);
  EXPECT_EQ(health.transfertext(), "Writing keys 13/26");
  ticks(17, true);
  EXPECT_EQ(health.transfertext(), "Wrote 26 keys, checked");

  // A key read that takes over a running configuration read reports the keys.
  controller.Readconfig();
  ticks(5, true);
  controller.Readkeys();
  ticks(6, true);
  EXPECT_EQ(health.transfertext(), "Read 26 keys");

  // The revision request abandons a key read half way: no result is made up.
  controller.Readkeys();
  ticks(2, true);
  controller.tmode = panelcontroller::kRevisions;
  ticks(3, true);
  EXPECT_EQ(health.transfertext(), "");

  // Nothing is shown for a transfer on a closed link.
  controller.Readkeys();
  health.closed();
  ticks(6, false);
  EXPECT_EQ(health.transfertext(), "");
}

// A write is read back and compared with what was sent: the whole table
// after Write All Keys, one key after the macro editor. A keyboard that says
// nothing at all is told apart from one that leaves the reads unanswered.
TEST_F(LinkhealthTest, AWriteIsReadBackAndComparedWithWhatWasSent) {
  sr.goodconfig = true;
  sr.uconfig[panelcontroller::kLockByte] = 1;
  struct row {
    const char* name;
    int32_t kmax;
    int key;  // -1: Write All Keys, else the macro editor's key
    std::set<int> stuck;
    int answered;       // reads answered, from the first
    bool otherreports;  // the keyboard reports something while the reads go unanswered
    const char* during;
    const char* result;
  };
  const row rows[] = {
      {"all match", 25, -1, {}, 99, false, "Checking keys 2/4", "Wrote 26 keys, checked"},
      {"two differ",
       25,
       -1,
       {3, 7},
       99,
       false,
       "Checking keys 2/4",
       "Wrote 26 keys: keys 3 and 7 differ"},
      {"silent",
       25,
       -1,
       {},
       0,
       false,
       "Checking keys 3/4",
       "Sent 26 keys \u2014 keyboard not answering"},
      {"reads unanswered",
       25,
       -1,
       {},
       0,
       true,
       "Checking keys 3/4",
       "Wrote 26 keys, not checked: no answer"},
      {"half answered",
       25,
       -1,
       {},
       2,
       false,
       "Checking keys 3/4",
       "Wrote 26 keys, 16 checked, 10 not checked: no answer"},
      {"one differs, part unanswered",
       25,
       -1,
       {20},
       3,
       false,
       "Checking keys 3/4",
       "Wrote 26 keys: key 20 differs, 2 not checked: no answer"},
      {"one key model", 0, -1, {}, 99, false, "Checking keys 0/1", "Wrote 1 key, checked"},
      {"editor's key", 25, 3, {}, 99, false, "Checking key 3", "Wrote key 3, checked"},
      {"editor's key differs",
       25,
       3,
       {3},
       99,
       false,
       "Checking key 3",
       "Wrote key 3: key 3 differs"},
      {"editor's key, silent",
       25,
       30,
       {},
       0,
       false,
       "Checking key 30",
       "Sent key 30 \u2014 keyboard not answering"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    shown.clear();
    table.fill(0);
    stuck = r.stuck;
    controller.kmax = r.kmax;
    now += 10 * linkhealth::kSilenceMs;  // nothing heard lately
    if (r.key < 0) {
      controller.Writekeys();
    } else {
      controller.Writekey(r.key);
    }
    for (int reads = 0; controller.tmode != panelcontroller::kIdle || reads == 0;) {
      const bool read = controller.tmode == panelcontroller::kCheckKeys;
      tick(read && reads < r.answered);
      reads += read;
      if (read && r.otherreports) health.received(frameof("01 11 00 12"));
    }
    EXPECT_TRUE(shown.count(r.during));
    now += linkhealth::kLateRepliesMs;
    EXPECT_EQ(health.transfertext(), r.result);
  }
}

// Reads back the written keys; a port lost meanwhile leaves them unchecked.
TEST_F(LinkhealthTest, APortLostWhileCheckingLeavesTheWriteUnchecked) {
  controller.tell = [&](const std::string& text) { health.transfernote(text); };
  sr.goodconfig = true;
  sr.uconfig[panelcontroller::kLockByte] = 1;
  controller.kmax = 25;
  controller.Writekeys();
  ticks(28, true);
  ASSERT_EQ(health.transfertext(), "Checking keys 2/4");
  health.lost();
  controller.portlost();
  EXPECT_EQ(health.transfertext(), "Sent 26 keys, not checked: port lost");
}

TEST(KeyList, NamesAHandfulAndCountsTheRest) {
  const std::pair<std::vector<int>, const char*> cases[] = {
      {{}, ""},
      {{3}, "3"},
      {{3, 7}, "3 and 7"},
      {{3, 7, 9}, "3, 7 and 9"},
      {{0, 1, 2, 3, 4, 5}, "0, 1, 2, 3, 4 and 5"},
      {{0, 1, 2, 3, 4, 5, 6, 7}, "0, 1, 2, 3, 4 and 3 more"},
  };
  for (const auto& [keys, text] : cases) EXPECT_EQ(keylist(keys), text);
}

// A port lost half way through a transfer ends it where it stood and says
// so, through the reconnection; asked for without a port, it does not start.
TEST_F(LinkhealthTest, ACutOffOrRefusedTransferSaysWhatBecameOfIt) {
  bool open = true;
  controller.linkopen = [&] { return open; };
  controller.tell = [&](const std::string& text) { health.transfernote(text); };
  controller.kmax = 25;
  sr.goodconfig = true;
  sr.uconfig[panelcontroller::kLockByte] = 1;
  const auto pull = [&] {
    open = false;
    health.lost();
    controller.portlost();
  };
  struct row {
    const char* what;
    void (panelcontroller::*start)();
    int ticks;
    std::string note;
  };
  const row rows[] = {
      {"write", &panelcontroller::Writekeys, 9, "Write All Keys stopped at key 9: port lost"},
      {"read", &panelcontroller::Readkeys, 2, "Read All Keys stopped at key 16: port lost"},
      {"configuration", &panelcontroller::Readconfig, 5,
       "Read configuration stopped at 5/16: port lost"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    open = true;
    health.opened("ttyUSB0", "38400 8O2");
    (controller.*r.start)();
    ticks(r.ticks, true);
    pull();
    EXPECT_EQ(controller.tmode, panelcontroller::kIdle);
    ticks(30, false);
    EXPECT_EQ(health.transfertext(), r.note);
    EXPECT_NE(health.text().find(r.note), std::string::npos);
    // Asked for while the port is gone: nothing starts, and it says so.
    controller.Writekeys();
    controller.Readkeys();
    EXPECT_EQ(controller.tmode, panelcontroller::kIdle);
    EXPECT_EQ(health.transfertext(), r.note + "; Write All Keys: no port; Read All Keys: no port");
    // The port back, the next transfer replaces what was said.
    open = true;
    health.opened("ttyUSB0", "38400 8O2");
    EXPECT_EQ(health.transfertext(), r.note + "; Write All Keys: no port; Read All Keys: no port");
    controller.Readkeysonconnect();
    ticks(1, true);
    EXPECT_EQ(health.transfertext(), "Reading keys 1/4");
    ticks(10, true);
  }
}

// The read that follows a port's opening never replaces keys loaded from a
// file and not yet written; a read asked for, or a finished write, does.
TEST_F(LinkhealthTest, ReconnectingKeepsUnwrittenKeys) {
  controller.tell = [&](const std::string& text) { health.transfernote(text); };
  controller.kmax = 25;
  sr.goodconfig = true;
  sr.uconfig[panelcontroller::kLockByte] = 1;
  controller.keysunwritten = true;
  controller.Readkeysonconnect();
  EXPECT_EQ(controller.tmode, panelcontroller::kIdle);
  EXPECT_EQ(health.transfertext(), "Keys not read: the panel's unwritten keys are kept");
  controller.Writekeys();
  ticks(26, false);
  EXPECT_FALSE(controller.keysunwritten);
  controller.keysunwritten = true;
  controller.Readkeys();
  EXPECT_FALSE(controller.keysunwritten);
  EXPECT_EQ(controller.tmode, panelcontroller::kReadKeys);
}

}  // namespace
}  // namespace kx90
