/*
 * Drives panelcontroller's tick-based transfers against a recording link and a fake panel, and
 * checks the exact frames each Timer1_Action call writes. The fixture chains link, q9sr, fakehost
 * and the controller by reference. Each test either starts a transfer (Readkeys, Writekeys,
 * Readconfig, Readrevisions) or sets tmode and tindex directly, then ticks and compares frames.
 * Other tests cover the macro lock, the editor's single-key write, LED and display updates, and
 * the timecode helper. In every literal frame the last byte is the low byte of the sum of the
 * others, e.g. 01+B9+01=BB.
 */
#include "panel/panelcontroller.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/fakes.h"

namespace kx90 {
namespace {

using testing::recordingboxes;
using testing::recordingwriter;
using testing::tohex;

// A panel whose key writes go through the real protocol module, so every
// frame of a transfer lands in the same recording, in order.
class fakehost : public panelhost {
 public:
  // Holds the protocol object so that key writes are recorded on the same link as the controller's
  // own frames.
  explicit fakehost(q9sr& sr) : sr_(sr) {}

  // SetUp wires these fields in: test backs testf, visible backs setupvisible, and menuwrites
  // counts Menuwrite calls. keys and lines set how many macro keys and display cells the fake
  // panel reports.
  bool test = false;
  int keys = 40;
  int lines = 10;
  bool visible = false;
  int menuwrites = 0;
  // lit, cells and lkey keep the last value each setter received, so tests can also count entries;
  // for example, lit.size() shows how many keys UpdLED touched.
  std::map<int, bool> lit;
  std::map<int, std::string> cells;
  std::string lkey;

  int macrokeycount() const override { return keys; }
  void setlit(int key, bool on) override {
    // A failure here shows that the controller asked for a key outside the panel's range.
    EXPECT_TRUE(key >= 0 && key < keys) << key;
    lit[key] = on;
  }
  // Each key's code is its index plus 0x40, so a frame tells which key sent it.
  void write2kx90(int key) override {
    EXPECT_TRUE(key >= 0 && key < keys) << key;
    // Uses block 1 with the key as offset, matching keywrite, so a write of key 5 records 03 B1 01
    // 05 45 plus its sum.
    sr_.Wrteeprom(1, key, key + 0x40);
  }
  int linecount() const override { return lines; }
  void setline(int cell, const std::string& text) override {
    EXPECT_TRUE(cell >= 0 && cell < lines) << cell;
    cells[cell] = text;
  }
  void setLkey(const std::string& caption) override { lkey = caption; }

 private:
  q9sr& sr_;
};

// Builds the expected frame with the same appendsum the protocol uses, rendered as spaced hex so
// it compares directly with the recording.
std::string withsum(std::vector<uint8_t> f) {
  q9sr::appendsum(f);
  return tohex(f);
}
std::string keyread(int offset) {
  // A key table read always names block 1; the offset is the first key of an eight-key slice.
  return withsum({0x02, 0xB2, 0x01, static_cast<uint8_t>(offset)});
}
std::string configread(int block, int offset) {
  return withsum({0x02, 0xB2, static_cast<uint8_t>(block), static_cast<uint8_t>(offset)});
}
std::string keywrite(int key) {
  return withsum({0x03, 0xB1, 0x01, static_cast<uint8_t>(key), static_cast<uint8_t>(key + 0x40)});
}
// Polls are matched by prefix only, because their counter byte changes on each tick.
bool ispoll(const std::string& f) {
  return f.starts_with("01 B9 ");
}

// Members are initialised in declaration order and each takes a reference to an earlier one. So
// link must precede sr, sr must precede host, and host and boxes must precede pc.
struct PanelControllerTest : ::testing::Test {
  recordingwriter link;
  q9sr sr{link};
  fakehost host{sr};
  recordingboxes boxes;
  panelcontroller pc{sr, host, boxes};

  // The windows around the panel: the "Test" box and the setup window.
  void SetUp() override {
    // The lambdas read the host fields at call time, so tests can flip host.test or host.visible
    // between ticks.
    pc.testf = [this] { return host.test; };
    pc.setupvisible = [this] { return host.visible; };
    pc.Menuwrite = [this] { ++host.menuwrites; };
  }

  // The frames written by the next n ticks.
  std::vector<std::string> tick(int n) {
    // Cleared first so the result holds only the frames of these n ticks.
    link.frames.clear();
    for (int i = 0; i < n; ++i) pc.Timer1_Action();
    return link.frames;
  }
  void unlock() {
    // lockmacros(false) writes a frame of its own; it is cleared so later comparisons start from
    // empty.
    pc.lockmacros(false);
    link.frames.clear();
  }
};

TEST_F(PanelControllerTest, IdleTicksPollEachTick) {
  // With nothing running, each tick sends one poll whose third byte counts up from 01.
  EXPECT_EQ(tick(3), (std::vector<std::string>{"01 B9 01 BB", "01 B9 02 BC", "01 B9 03 BD"}));
  EXPECT_EQ(pc.tmode, 0);
}

TEST_F(PanelControllerTest, KeyReadAsksForEveryBlockOfEightUpToKmax) {
  // Offsets run from 0 in steps of 8 while they do not exceed kmax, e.g. kmax 36 gives 0, 8, 16,
  // 24, 32 and kmax 31 stops at 24.
  const std::vector<std::pair<int, std::vector<int>>> cases = {
      {23, {0, 8, 16}},     {24, {0, 8, 16, 24}},  // a multiple of 8 is itself read
      {25, {0, 8, 16, 24}}, {31, {0, 8, 16, 24}}, {36, {0, 8, 16, 24, 32}},
  };
  for (const auto& [kmax, offsets] : cases) {
    SCOPED_TRACE(kmax);
    pc.kmax = kmax;
    pc.Readkeys();
    std::vector<std::string> want;
    for (int o : offsets) want.push_back(keyread(o));
    // One extra tick past the reads must produce a poll, which proves the transfer returned to
    // idle.
    const auto sent = tick(static_cast<int>(offsets.size()) + 1);
    EXPECT_EQ(std::vector(sent.begin(), sent.end() - 1), want);
    EXPECT_TRUE(ispoll(sent.back())) << sent.back();
    EXPECT_EQ(pc.tmode, 0);
    EXPECT_EQ(pc.tindex, 0);
  }
}

// The keys written are read back with the key table's own reads.
TEST_F(PanelControllerTest, KeyWriteSendsKeysZeroToKmaxReadsThemBackThenPollingResumes) {
  // Writekeys is refused while the macros are locked, so the lock byte must be cleared first.
  unlock();
  for (int kmax : {0, 23, 25, 36}) {
    SCOPED_TRACE(kmax);
    pc.kmax = kmax;
    pc.Writekeys();
    ASSERT_EQ(pc.tmode, 1);
    std::vector<std::string> want;
    // kmax itself is written, so kmax 0 still sends one write followed by the read of offset 0.
    for (int k = 0; k <= kmax; ++k) want.push_back(keywrite(k));
    for (int o = 0; o <= kmax; o += 8) want.push_back(keyread(o));
    const auto sent = tick(static_cast<int>(want.size()) + 1);
    EXPECT_EQ(std::vector(sent.begin(), sent.end() - 1), want);
    EXPECT_TRUE(ispoll(sent.back())) << sent.back();
  }
}

TEST_F(PanelControllerTest, KeyWriteOnAPanelWithFewerKeysPassesOverTheMissingOnes) {
  unlock();
  host.keys = 3;
  pc.kmax = 5;
  pc.Writekeys();
  // Keys 3 to 5 are absent from a three-key panel and their ticks send nothing, so six ticks give
  // three frames.
  EXPECT_EQ(tick(6), (std::vector<std::string>{keywrite(0), keywrite(1), keywrite(2)}));
  // With kmax 5, only the slice at offset 0 is needed.
  EXPECT_EQ(tick(1), std::vector<std::string>{keyread(0)});
  EXPECT_EQ(pc.tmode, 0);
  EXPECT_TRUE(ispoll(tick(1).at(0)));
}

TEST_F(PanelControllerTest, ConfigReadSendsSixteenRequestsThenMenuwriteOnlyIfSetupVisible) {
  std::vector<std::string> want;
  for (int block = 0; block < 4; ++block) {
    // Sixteen requests in all: blocks 0 to 3, each read at offsets 0, 8, 16 and 24.
    for (int offset : {0, 8, 16, 24}) want.push_back(configread(block, offset));
  }
  for (bool visible : {false, true}) {
    SCOPED_TRACE(visible);
    host.visible = visible;
    host.menuwrites = 0;
    pc.Readconfig();
    auto sent = tick(15);
    // Menuwrite has not run before the last request goes out.
    EXPECT_EQ(host.menuwrites, 0);
    // Menuwrite runs on the tick that sends the sixteenth request, and only when the setup window
    // is visible; the poll tick that follows calls nothing more.
    sent.push_back(tick(1).at(0));
    EXPECT_EQ(sent, want);
    EXPECT_EQ(host.menuwrites, visible ? 1 : 0);
    EXPECT_EQ(pc.tmode, 0);
    EXPECT_TRUE(ispoll(tick(1).at(0)));
    EXPECT_EQ(host.menuwrites, visible ? 1 : 0);
  }
}

TEST_F(PanelControllerTest, StartingATransferAbandonsTheRunningOne) {
  pc.Readconfig();
  // Five ticks reach block 1 offset 0: four requests for block 0, then the first request for block
  // 1.
  EXPECT_EQ(tick(5).back(), configread(1, 0));
  // Starting a key read resets tindex and drops the config read, so no further config frames are
  // sent.
  pc.Readkeys();
  EXPECT_EQ(pc.tindex, 0);
  // After the three key slices, polling resumes instead of the abandoned config read.
  EXPECT_EQ(tick(4),
            (std::vector<std::string>{keyread(0), keyread(8), keyread(16), "01 B9 01 BB"}));

  unlock();
  pc.Readkeys();
  tick(2);
  // A write started two ticks into a read replaces it, beginning from key 0.
  pc.Writekeys();
  EXPECT_EQ(tick(2), (std::vector<std::string>{keywrite(0), keywrite(1)}));
}

TEST_F(PanelControllerTest, DeferredFrameWaitsForTheEndOfATransfer) {
  pc.Readkeys();
  // The key-down frame is held while a transfer runs, then goes out on the tick that would
  // otherwise poll.
  sr.q9kdown(5);
  EXPECT_EQ(tick(4),
            (std::vector<std::string>{keyread(0), keyread(8), keyread(16), "02 B8 05 00 BF"}));
  EXPECT_TRUE(ispoll(tick(1).at(0)));
}

TEST_F(PanelControllerTest, TestBoxSuppressesPollsButNotTheDeferredFrame) {
  host.test = true;
  // While the Test box is checked, idle ticks send no poll.
  EXPECT_TRUE(tick(3).empty());
  sr.q9kup(2);
  // The key-up frame goes out once on the next tick even in test mode; the other two ticks stay
  // silent.
  EXPECT_EQ(tick(3), (std::vector<std::string>{"02 B8 02 01 BD"}));
  host.test = false;
  EXPECT_EQ(tick(1), (std::vector<std::string>{"01 B9 01 BB"}));
}

TEST_F(PanelControllerTest, RevisionModeSendsOneRequestThenPolls) {
  // Mode 7 is set directly; its one tick sends the revision request and resets tindex, whatever
  // value it started with.
  pc.tmode = 7;
  pc.tindex = 5;
  EXPECT_EQ(tick(2), (std::vector<std::string>{"00 B3 B3", "01 B9 01 BB"}));
  EXPECT_EQ(pc.tindex, 0);
}

// Opening the preferences asks for the revisions; a key write running then
// finishes first, its read back included, while a transfer the user starts still replaces the
// running one.
TEST_F(PanelControllerTest, RevisionRequestWaitsForTheRunningTransfer) {
  unlock();
  pc.kmax = 25;
  // These three ticks send keys 0 to 2 before the revision request arrives.
  pc.Writekeys();
  tick(3);
  pc.Readrevisions();
  std::vector<std::string> want;
  // The write continues from key 3: 23 writes, four reads, the revision request and a poll make up
  // the 29 ticks.
  for (int key = 3; key <= 25; ++key) want.push_back(keywrite(key));
  for (int offset : {0, 8, 16, 24}) want.push_back(keyread(offset));
  want.push_back("00 B3 B3");
  want.push_back("01 B9 01 BB");
  EXPECT_EQ(tick(29), want);

  // A Readrevisions issued during a config read stays pending. The Readkeys that replaces the
  // config read keeps it, so the request follows the four key reads.
  pc.Readconfig();
  pc.Readrevisions();
  tick(2);
  pc.Readkeys();
  const auto frames = tick(5);
  EXPECT_EQ(std::vector<std::string>(frames.begin(), frames.begin() + 4),
            (std::vector<std::string>{keyread(0), keyread(8), keyread(16), keyread(24)}));
  EXPECT_EQ(frames.at(4), "00 B3 B3");
  pc.Readrevisions();  // idle: at once
  EXPECT_EQ(tick(1), std::vector<std::string>{"00 B3 B3"});
}

TEST_F(PanelControllerTest, UnknownModeSendsNothingAndReturnsToIdle) {
  // Every value outside the known modes is handled the same way, including negative and large
  // ones.
  for (int mode : {9, -1, 1000}) {
    SCOPED_TRACE(mode);
    pc.tmode = mode;
    pc.tindex = 3;
    // The unknown-mode tick is silent; the poll comes only on the tick after it.
    EXPECT_TRUE(tick(1).empty());
    EXPECT_EQ(pc.tmode, 0);
    EXPECT_EQ(pc.tindex, 0);
    EXPECT_TRUE(ispoll(tick(1).at(0)));
  }
}

TEST_F(PanelControllerTest, UpdLEDMapsBitsToKeysAndIgnoresTheTopTwoBitsOfByteTwo) {
  // Bit b of leddata byte n drives key 8n+b, lowest bit first. Byte 2 contributes only its low six
  // bits (keys 16 to 21), and no key above 21 is set, so 0xC0 and the final 0xFF light nothing.
  sr.leddata = {0xFF, 0x00, 0xC0, 0xFF};
  pc.UpdLED();
  ASSERT_EQ(host.lit.size(), 22u);  // keys 0 to 21, nothing above
  for (int k = 0; k < 22; ++k) EXPECT_EQ(host.lit[k], k < 8) << k;

  // Worked case: 0x01 lights key 0; 0x80 in byte 1 is bit 7, so key 15; 0x21 in byte 2 is bits 0
  // and 5, so keys 16 and 21.
  sr.leddata = {0x01, 0x80, 0x21, 0x00};
  pc.UpdLED();
  for (int k = 0; k < 22; ++k) EXPECT_EQ(host.lit[k], k == 0 || k == 15 || k == 16 || k == 21) << k;
}

TEST_F(PanelControllerTest, UpdLEDSkipsKeysThePanelDoesNotHave) {
  // Keys at or above macrokeycount are not set, and no message box reports them.
  host.keys = 10;
  sr.leddata = {0xFF, 0xFF, 0xFF, 0xFF};
  pc.UpdLED();
  EXPECT_EQ(host.lit.size(), 10u);
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(PanelControllerTest, TextDisplayShowsEachLineInItsCell) {
  // lcddata returns true when the line has a cell, that is, from 0 to linecount minus 1.
  EXPECT_TRUE(pc.lcddata(0, "FIRST"));
  EXPECT_TRUE(pc.lcddata(9, "LAST"));
  // No cell: the dispatcher then leaves the frame unlisted.
  for (int line : {10, -1, 255}) EXPECT_FALSE(pc.lcddata(line, "NO CELL")) << line;
  EXPECT_EQ(host.cells, (std::map<int, std::string>{{0, "FIRST"}, {9, "LAST"}}));
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(PanelControllerTest, GraphicDisplayJoinsTheHalvesAndKeepsTheOther) {
  pc.ftft = true;
  pc.lcddata(0, "Tape ");
  EXPECT_EQ(host.cells[0], "Tape ");
  pc.lcddata(1, "Error");
  EXPECT_EQ(host.cells[0], "Tape Error");
  pc.lcddata(0, "Disk ");
  EXPECT_EQ(host.cells[0], "Disk Error");
  // An empty half leaves only the other half in the cell.
  pc.lcddata(1, "");
  EXPECT_EQ(host.cells[0], "Disk ");

  pc.lcddata(2, "01234567");
  EXPECT_EQ(host.cells[2], "01:23:45:67");
  // Lines the graphic displays do not use are dropped, but their cells
  // exist, so the frames are still listed.
  EXPECT_TRUE(pc.lcddata(3, "ignored"));
  EXPECT_TRUE(pc.lcddata(200, "ignored"));
  EXPECT_EQ(host.cells.size(), 2u);
}

TEST_F(PanelControllerTest, GraphicDisplayOnAPanelWithoutTheCellsShowsNothing) {
  pc.ftft = true;
  host.lines = 0;
  pc.lcddata(0, "A");
  pc.lcddata(2, "01234567");
  EXPECT_TRUE(host.cells.empty());
  EXPECT_EQ(pc.caption0, "A");
}

TEST(TimecodeTest, RegroupsIntoPairsWithoutReadingPastTheText) {
  // The first three groups are the two-character slices at 0, 2 and 4, cut short or empty where
  // the text ends. The fourth group is the last two characters, or the whole text when it is
  // shorter. Example: "1234" gives "12", "34", "" and "34".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"01234567", "01:23:45:67"},
      {"", ":::"},
      {"1", "1:::1"},
      {"AB", "AB:::AB"},
      {"1234", "12:34::34"},
      {"1234567", "12:34:56:67"},
      {"123456789", "12:34:56:89"},
      {"0123456789AB", "01:23:45:AB"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(panelcontroller::timecode(text), want) << text;
}

TEST_F(PanelControllerTest, WritekeysIsRefusedWhileLockedWithoutStartingOrStopping) {
  // Writekeys is allowed only when goodconfig is true and the lock byte uconfig[16] is exactly 1.
  // Without a config read the message asks about the lock; otherwise it says the macros are
  // locked.
  struct lockcase {
    bool goodconfig;
    uint8_t lockbyte;
    std::string message;  // empty: allowed
  };
  const std::vector<lockcase> cases = {
      {false, 1, "Macro-Lock?"},
      {false, 0, "Macro-Lock?"},
      {true, 0, "Macro's Locked "},
      {true, 2, "Macro's Locked "},
      {true, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    boxes.texts.clear();
    sr.goodconfig = c.goodconfig;
    sr.uconfig[16] = c.lockbyte;
    // A key read is started and ticked once, so a refused Writekeys can be seen to leave it
    // running at tindex 8.
    pc.Readkeys();
    tick(1);
    pc.Writekeys();
    if (c.message.empty()) {
      EXPECT_TRUE(boxes.texts.empty());
      EXPECT_EQ(pc.tmode, 1);
      EXPECT_EQ(pc.tindex, 0);
    } else {
      EXPECT_EQ(boxes.texts, std::vector<std::string>{c.message});
      EXPECT_EQ(pc.tmode, 2);  // the running read goes on
      EXPECT_EQ(pc.tindex, 8);
    }
    // Returns to idle so the next case starts from a fresh key read.
    pc.tmode = 0;
  }
}

TEST_F(PanelControllerTest, LockAndUnlockWriteTheLockByteAndDecideWritekeys) {
  pc.lockmacros(true);
  // Locking writes one frame and sets uconfig[16] to 0 and goodconfig to true locally, so
  // Writekeys is refused at once without a config read.
  EXPECT_EQ(link.frames, std::vector<std::string>{"03 B1 02 10 00 C6"});
  EXPECT_EQ(sr.uconfig[16], 0);
  EXPECT_TRUE(sr.goodconfig);
  pc.Writekeys();
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Macro's Locked "});
  // The refused Writekeys started nothing, so the next tick polls.
  EXPECT_TRUE(ispoll(tick(1).at(0)));

  // Unlocking needs no configuration read first.
  sr.goodconfig = false;
  link.frames.clear();
  pc.lockmacros(false);
  EXPECT_EQ(link.frames, std::vector<std::string>{"03 B1 02 10 01 C7"});
  EXPECT_EQ(sr.uconfig[16], 1);
  pc.Writekeys();
  EXPECT_EQ(boxes.texts.size(), 1u);
  // Unlocking also sets goodconfig, so Writekeys starts and its first tick writes key 0.
  EXPECT_EQ(tick(1), std::vector<std::string>{keywrite(0)});
}

// The macro editor's key goes out at once and is read back on its own once
// nothing else runs, unless the running write reads it back anyway; with no
// port, or with unwritten keys the read would replace, it says why not.
TEST_F(PanelControllerTest, TheEditorsKeyIsWrittenAtOnceThenReadBack) {
  std::vector<std::string> told;
  // tell receives the editor's messages, and linkopen lets each row close the port.
  pc.tell = [&](const std::string& text) { told.push_back(text); };
  pc.linkopen = [&] { return link.open; };
  pc.kmax = 25;
  std::vector<std::string> writeall;  // the rest of a write from key 3, and its check
  for (int k = 3; k <= 25; ++k) writeall.push_back(keywrite(k));
  for (int o : {0, 8, 16, 24}) writeall.push_back(keyread(o));
  // Copies the vector and appends one frame, for rows whose expected frames extend writeall.
  const auto plus = [](std::vector<std::string> v, const std::string& f) {
    v.push_back(f);
    return v;
  };
  struct row {
    const char* name;
    void (panelcontroller::*running)();  // ticked three times first; null: idle
    int key;
    bool port;
    bool unwritten;
    std::vector<std::string> now;    // sent by the editor's write itself
    std::vector<std::string> after;  // sent by the ticks after it, to the first poll
    std::vector<std::string> told;
  };
  // Idle reads the key back on its own. During a read, the key's read waits until after the read's
  // last slice, 24. A write covering key 5 reads it back through its own slices. Key 30 is past
  // kmax 25, so an extra read follows. With no port nothing is sent, and with unwritten keys the
  // frame is sent but not read back.
  const row rows[] = {
      {"idle", nullptr, 5, true, false, {keywrite(5)}, {keyread(5)}, {}},
      {"during a read",
       &panelcontroller::Readkeys,
       5,
       true,
       false,
       {keywrite(5)},
       {keyread(24), keyread(5)},
       {}},
      {"during a write that covers it",
       &panelcontroller::Writekeys,
       5,
       true,
       false,
       {keywrite(5)},
       writeall,
       {}},
      {"during a write past it",
       &panelcontroller::Writekeys,
       30,
       true,
       false,
       {keywrite(30)},
       plus(writeall, keyread(30)),
       {}},
      {"no port", nullptr, 5, false, false, {}, {}, {"Write key 5: no port"}},
      {"unwritten keys",
       nullptr,
       5,
       true,
       true,
       {keywrite(5)},
       {},
       {"Sent key 5, not checked: unwritten keys kept"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    unlock();
    told.clear();
    // Set before the write, since Writekey reads this flag and a write with no port leaves it
    // true.
    pc.keysunwritten = r.unwritten;
    if (r.running) {
      (pc.*r.running)();
      tick(3);
    }
    link.open = r.port;
    link.frames.clear();
    // Writekey sends its frame immediately rather than on a tick, so link.frames holds it before
    // any tick.
    pc.Writekey(r.key);
    EXPECT_EQ(link.frames, r.now);
    EXPECT_EQ(told, r.told);
    EXPECT_EQ(pc.keysunwritten, r.unwritten || !r.port);
    link.open = true;
    std::vector<std::string> after;
    // Ticks until the first poll, bounded at 60, collecting everything sent before it.
    for (int i = 0; i < 60; ++i) {
      const auto sent = tick(1);
      if (!sent.empty() && ispoll(sent[0])) break;
      after.insert(after.end(), sent.begin(), sent.end());
    }
    EXPECT_EQ(after, r.after);
  }
}

// Without a port the copy changes as asked, and nobody takes it for sent.
TEST_F(PanelControllerTest, LockAndUnlockWithoutAPortSaySo) {
  std::vector<std::string> told;
  pc.tell = [&](const std::string& text) { told.push_back(text); };
  // With the port closed, the local lock byte and goodconfig still change, and each call reports
  // through tell.
  link.open = false;
  pc.lockmacros(true);
  EXPECT_EQ(sr.uconfig[16], 0);
  pc.lockmacros(false);
  EXPECT_EQ(sr.uconfig[16], 1);
  EXPECT_TRUE(sr.goodconfig);
  EXPECT_EQ(told,
            (std::vector<std::string>{"Lock Key Macros: no port", "Unlock Key Macros: no port"}));
  link.open = true;
  pc.lockmacros(true);
  // With the port open, lockmacros reports nothing.
  EXPECT_EQ(told.size(), 2u);
}

TEST_F(PanelControllerTest, LkeyNamesTheLastClickedKey) {
  // The caption is M for macro keys or N for number keys, followed by the index.
  pc.macrokey_action(7);
  EXPECT_EQ(host.lkey, "M7");
  pc.numbk_action(12);
  EXPECT_EQ(host.lkey, "N12");
  pc.macrokey_action(0);
  EXPECT_EQ(host.lkey, "M0");
}

}  // namespace
}  // namespace kx90
