// The firmware download's sequence without windows: the frames each file
// length produces, the buttons after every action, and files that cannot be
// sent whole.
#include "prefs/firmware.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "panel/panelcontroller.h"
#include "support/fakes.h"
#include "support/platformfakes.h"

namespace kx90 {
namespace {

namespace fs = std::filesystem;
using testing::recordingboxes;
using testing::recordingview;
using testing::recordingwriter;
using testing::scripteddialogs;

// The controls as one line: upper case for an enabled button, the bar as
// shown/hidden with value/maximum, and whether "Finished" shows.
std::string describe(const firmwarecontrols& c) {
  auto b = [](bool on, char name) {
    return std::string(1, on ? name : static_cast<char>(name - 'A' + 'a'));
  };
  return b(c.kenabsw, 'E') + b(c.kfile, 'F') + b(c.kstart, 'S') + b(c.krestart, 'R') +
         b(c.KReset, 'X') + (c.pbarvisible ? " bar " : " --- ") + std::to_string(c.pbarvalue) +
         "/" + std::to_string(c.pbarmaximum) + (c.lfinished ? " Finished" : "");
}

struct FirmwareTest : ::testing::Test {
  testing::tempfolder folder;
  recordingwriter link;
  q9sr sr{link};
  recordingboxes boxes;
  scripteddialogs dialogs;
  bool portopen = true;
  int64_t ms = 0;
  firmwaredownload fw{sr, boxes, dialogs, [this] { return portopen; }, [this] { return ms; }};

  // A file of n bytes 01 02 03 ... (wrapping after FF).
  fs::path file(size_t n, const std::string& name = "fw.bin") {
    const fs::path p = folder.path() / name;
    std::ofstream out(p, std::ios::binary);
    for (size_t i = 0; i < n; ++i) out.put(static_cast<char>((i + 1) & 0xFF));
    return p;
  }
  void choose(const std::optional<fs::path>& p) {
    dialogs.answers.push_back(p);
    fw.kfile_Action();
  }
  // Frames written since the last call.
  std::vector<std::string> sent() {
    auto frames = std::move(link.frames);
    link.frames.clear();
    return frames;
  }
  std::string state() const { return describe(fw.controls()); }
};

TEST_F(FirmwareTest, FilesGoOutInChunksOfEightThenTheEndFrame) {
  const std::string end = "01 B0 01 B2";
  const std::string first = "09 B0 01 01 02 03 04 05 06 07 08 DE";
  const std::string second = "09 B0 01 09 0A 0B 0C 0D 0E 0F 10 1E";
  struct row {
    size_t length;
    std::vector<std::string> frames;  // on "Start", then one per chunk request
    std::vector<int> bar;             // the bar's value after each of them
  };
  const row rows[] = {
      {1, {"02 B0 01 01 B4", end}, {1, 1}},
      {16, {first, second, end}, {8, 16, 16}},
      {20, {first, second, "05 B0 01 11 12 13 14 00", end}, {8, 16, 20, 20}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.length);
    portopen = true;
    ASSERT_TRUE(fw.kenabsw_Action());
    sr.buildrq(true);  // the enter-download frame goes out
    choose(file(r.length));
    EXPECT_EQ(fw.controls().pbarmaximum, static_cast<int>(r.length));
    EXPECT_EQ(fw.controls().pbarvalue, 0);
    sent();
    for (size_t i = 0; i < r.frames.size(); ++i) {
      if (i == 0) {
        fw.kstart_Action();
      } else {
        EXPECT_FALSE(fw.controls().lfinished);
        fw.rxdatarq();
      }
      EXPECT_EQ(sent(), std::vector<std::string>{r.frames[i]}) << "step " << i;
      EXPECT_EQ(fw.controls().pbarvalue, r.bar[i]) << "step " << i;
    }
    EXPECT_TRUE(fw.controls().lfinished);
    EXPECT_FALSE(fw.controls().pbarvisible);
    // Every later request repeats the end frame and the finishing steps.
    fw.rxdatarq();
    EXPECT_EQ(sent(), std::vector<std::string>{end});
    EXPECT_TRUE(fw.controls().lfinished);
    fw.krestart_Action();
  }
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(FirmwareTest, ButtonsFollowEachAction) {
  const fs::path bin = file(20);
  struct step {
    const char* action;
    std::function<void()> run;
    const char* after;
  };
  const auto tick = [&] {
    sr.buildrq(true);
    fw.tick();
  };
  const auto unplug = [&] {
    portopen = false;
    link.open = false;
  };
  // The download's frames are in the row where they go out.
  const step steps[] = {
      {"start-up", [] {}, "Efsrx --- 0/100"},
      {"Enable", [&] { fw.kenabsw_Action(); }, "eFsRX --- 0/100"},
      {"File cancelled", [&] { choose(std::nullopt); }, "eFsRX --- 0/100"},
      {"File", [&] { choose(bin); }, "efSRX --- 0/20"},
      {"Start, the keyboard not yet told", [&] { fw.kstart_Action(); }, "efsrX bar 0/20"},
      {"tick: 01 B0 00", tick, "efsrX bar 0/20"},
      {"tick: chunk 1, as the keyboard did not ask", tick, "efsrX bar 8/20"},
      {"request: chunk 2", [&] { fw.rxdatarq(); }, "efsrX bar 16/20"},
      {"Reset: 01 B0 05", [&] { fw.KReset_Action(); }, "EfsrX bar 16/20"},
      {"request after the download ended", [&] { fw.rxdatarq(); }, "EfsrX bar 16/20"},
      {"Restart, disabled", [&] { fw.krestart_Action(); }, "EfsrX bar 16/20"},
      {"Enable", [&] { fw.kenabsw_Action(); }, "eFsRX bar 16/20"},
      {"tick: 01 B0 00", tick, "eFsRX bar 16/20"},
      {"File", [&] { choose(bin); }, "efSRX bar 0/20"},
      {"Start: chunk 1", [&] { fw.kstart_Action(); }, "efsrX bar 8/20"},
      {"request: chunk 2", [&] { fw.rxdatarq(); }, "efsrX bar 16/20"},
      {"request: chunk 3", [&] { fw.rxdatarq(); }, "efsrX bar 20/20"},
      {"request: the end frame", [&] { fw.rxdatarq(); }, "efsRX --- 20/20 Finished"},
      {"Restart: 01 B0 04", [&] { fw.krestart_Action(); }, "Efsrx --- 20/20 Finished"},
      {"Enable", [&] { fw.kenabsw_Action(); }, "eFsRX --- 20/20"},
      {"File cancelled", [&] { choose(std::nullopt); }, "eFsRX --- 0/20"},
      {"Start, disabled", [&] { fw.kstart_Action(); }, "eFsRX --- 0/20"},
      {"File", [&] { choose(bin); }, "efSRX --- 0/20"},
      {"Reset takes the waiting 01 B0 00 back", [&] { fw.KReset_Action(); }, "EfsRX --- 0/20"},
      {"tick", tick, "EfsRX --- 0/20"},
      {"Enable", [&] { fw.kenabsw_Action(); }, "eFsRX --- 0/20"},
      {"tick without a port", [&] { unplug(), tick(); }, "Efsrx --- 0/20"},
  };
  for (const auto& s : steps) {
    s.run();
    EXPECT_EQ(state(), s.after) << s.action;
  }
  EXPECT_EQ(fw.f(), bin);
  EXPECT_EQ(sent(),
            (std::vector<std::string>{
                "01 B0 00 B1", "09 B0 01 01 02 03 04 05 06 07 08 DE",
                "09 B0 01 09 0A 0B 0C 0D 0E 0F 10 1E", "01 B0 05 B6", "01 B0 00 B1",
                "09 B0 01 01 02 03 04 05 06 07 08 DE", "09 B0 01 09 0A 0B 0C 0D 0E 0F 10 1E",
                "05 B0 01 11 12 13 14 00", "01 B0 01 B2", "01 B0 04 B5", "01 B0 05 B6"}));
  // The enter-download frame that no port took is the only box.
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Serial Not Open"});
}

// The keyboard's requests are answers to what it received: one that comes
// before this download's enter-download frame went out, or after "Reset" or
// "Restart" ended the download, belongs to something else.
TEST_F(FirmwareTest, RequestsOutsideTheirDownloadAreNotAnswered) {
  const fs::path bin = file(8);
  struct row {
    const char* what;
    std::function<void()> before;  // what happens before the request
  };
  const row rows[] = {
      {"the enter-download frame waits behind a key click",
       [&] {
         sr.q9kdown(3);
         fw.kenabsw_Action();
         choose(bin);
       }},
      {"Reset during the last chunk",
       [&] {
         fw.kenabsw_Action();
         sr.buildrq(true);
         choose(bin);
         fw.kstart_Action();
         fw.KReset_Action();
       }},
      {"Restart after a chunk",
       [&] {
         fw.kenabsw_Action();
         sr.buildrq(true);
         choose(bin);
         fw.rxdatarq();
         fw.krestart_Action();
       }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    r.before();
    sent();
    fw.rxdatarq();
    fw.Downdone();
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(fw.controls().lfinished);
    sr.q9next.clear();
    fw.KReset_Action();
    fw.krestart_Action();
  }
}

// Reset and Restart take back an enter-download frame that has not gone out
// rather than let it follow them, and no queue is ever too full for it.
TEST_F(FirmwareTest, TheEnterDownloadFrameIsNeverOvertakenNorDropped) {
  for (int key = 0; key < 40; ++key) sr.q9kdown(key);
  ASSERT_EQ(sr.q9next.size(), q9sr::kMaxDeferred);
  fw.kenabsw_Action();
  EXPECT_TRUE(sr.downloadwaiting());
  EXPECT_EQ(testing::tohex(sr.q9next.back()), "01 B0 00 B1");

  fw.KReset_Action();
  EXPECT_FALSE(sr.downloadwaiting());
  fw.kenabsw_Action();
  fw.krestart_Action();
  while (!sr.q9next.empty()) sr.buildrq(true);
  const auto frames = sent();
  EXPECT_EQ(std::count(frames.begin(), frames.end(), "01 B0 00 B1"), 0);
  EXPECT_EQ(frames[0], "01 B0 05 B6");
  EXPECT_EQ(frames[1], "01 B0 04 B5");
  EXPECT_EQ(frames.size(), 2 + q9sr::kMaxDeferred);
}

TEST_F(FirmwareTest, AKeyboardThatStopsAskingIsSaidAndALaterRequestResumes) {
  fw.kenabsw_Action();
  sr.buildrq(true);
  choose(file(40));
  ms = 1000;
  fw.kstart_Action();
  ms += firmwaredownload::kStallMs - 1;
  EXPECT_FALSE(fw.tick());
  fw.rxdatarq();
  ms += firmwaredownload::kStallMs;
  EXPECT_TRUE(fw.tick());
  EXPECT_TRUE(fw.controls().stalled);
  EXPECT_FALSE(fw.tick());  // said once
  EXPECT_EQ(fw.statustext(),
            "Firmware stopped at 40 %: the keyboard stopped asking; Reset starts over");
  fw.rxdatarq();
  EXPECT_FALSE(fw.controls().stalled);
  EXPECT_EQ(fw.statustext(), "");
  EXPECT_EQ(fw.controls().pbarvalue, 24);
  // Once "Reset" has ended the download there is nothing to wait for.
  fw.KReset_Action();
  ms += 10 * firmwaredownload::kStallMs;
  EXPECT_FALSE(fw.tick());
}

// The copy of the key table is made before the first frame of the image
// leaves, whichever frame that is and whatever sends it, once per download.
TEST_F(FirmwareTest, TheKeyTableIsKeptBeforeTheImagesFirstFrame) {
  struct row {
    const char* what;
    size_t length;
    std::function<void()> first;  // sends the image's first frame
    const char* frame;
  };
  const row rows[] = {
      {"Start", 20, [&] { fw.kstart_Action(); }, "09 B0 01 01 02 03 04 05 06 07 08 DE"},
      {"a chunk request before Start", 8, [&] { fw.rxdatarq(); },
       "09 B0 01 01 02 03 04 05 06 07 08 DE"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<size_t> sentwhenkept;
    fw.keepkeys = [&] {
      sentwhenkept.push_back(link.frames.size());
      return firmwaredownload::keptcopy{true, "~/backups/keys.kxk"};
    };
    fw.kenabsw_Action();
    sr.buildrq(true);
    choose(file(r.length));
    sent();
    r.first();
    EXPECT_EQ(sentwhenkept, std::vector<size_t>{0});
    EXPECT_EQ(sent(), std::vector<std::string>{r.frame});
    EXPECT_EQ(fw.statustext(), "Keys kept in ~/backups/keys.kxk");
    fw.kstart_Action();
    fw.rxdatarq();
    fw.rxdatarq();
    EXPECT_EQ(sentwhenkept.size(), 1u);  // the rest of the download needs no other
    fw.KReset_Action();
  }
  EXPECT_TRUE(boxes.texts.empty());
}

// A copy that cannot be made is told, and the download waits: for "Start"
// pressed again, not for the keyboard's requests.
TEST_F(FirmwareTest, ACopyNotMadeHoldsTheDownloadUntilStartIsPressedAgain) {
  int tries = 0;
  fw.keepkeys = [&] {
    ++tries;
    return firmwaredownload::keptcopy{false, "/home/ann/backups: No space left on device"};
  };
  fw.kenabsw_Action();
  sr.buildrq(true);
  choose(file(16));
  sent();
  fw.kstart_Action();
  EXPECT_TRUE(sent().empty());
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_NE(boxes.details[0].find("/home/ann/backups: No space left on device"), std::string::npos);
  EXPECT_TRUE(fw.controls().kstart);
  EXPECT_EQ(fw.statustext(), "Keys not kept: /home/ann/backups: No space left on device");
  fw.rxdatarq();
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(boxes.texts.size(), 1u);

  fw.kstart_Action();
  EXPECT_EQ(sent(), std::vector<std::string>{"09 B0 01 01 02 03 04 05 06 07 08 DE"});
  EXPECT_EQ(tries, 1);
  EXPECT_EQ(fw.statustext(), "Download goes on without a copy of the keys");
  // The next download tries again.
  fw.KReset_Action();
  fw.kenabsw_Action();
  EXPECT_EQ(fw.statustext(), "");
  sr.buildrq(true);
  choose(file(16));
  fw.kstart_Action();
  EXPECT_EQ(tries, 2);
}

TEST_F(FirmwareTest, EnableNeedsAnOpenPortAndQueuesTheEnterDownloadFrame) {
  portopen = false;
  EXPECT_FALSE(fw.kenabsw_Action());
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Serial Not Open"});
  EXPECT_EQ(state(), "Efsrx --- 0/100");
  EXPECT_TRUE(sr.q9next.empty());

  portopen = true;
  EXPECT_TRUE(fw.kenabsw_Action());
  EXPECT_EQ(testing::tohex(sr.q9next.back()), "01 B0 00 B1");
  EXPECT_TRUE(sent().empty());  // it waits for the next idle tick
}

TEST_F(FirmwareTest, EnterDownloadWaitsForABulkTransferToEnd) {
  testing::quietpanel host;
  panelcontroller controller(sr, host, boxes);
  controller.kmax = 25;
  controller.Readkeys();
  fw.kenabsw_Action();
  for (int tick = 0; tick < 5; ++tick) controller.Timer1_Action();
  EXPECT_EQ(sent(), (std::vector<std::string>{"02 B2 01 00 B5", "02 B2 01 08 BD", "02 B2 01 10 C5",
                                              "02 B2 01 18 CD", "01 B0 00 B1"}));
}

// "Start" pressed while the enter-download frame still waits (behind a key
// click here): the first chunk follows it, a tick later, instead of reaching
// a keyboard that is not yet downloading; a keyboard that asks on entering
// download mode gets it as the answer, and only once.
TEST_F(FirmwareTest, TheFirstChunkNeverOvertakesTheEnterDownloadFrame) {
  const std::string chunk = "04 B0 01 01 02 03 BB";
  for (const bool asks : {false, true}) {
    SCOPED_TRACE(asks ? "the keyboard asks" : "the keyboard waits");
    sr.q9kdown(5);
    sr.q9kup(5);
    fw.kenabsw_Action();
    choose(file(3));
    fw.kstart_Action();
    EXPECT_TRUE(sent().empty());
    for (int i = 0; i < 3; ++i) sr.buildrq(true), fw.tick();
    EXPECT_EQ(sent(),
              (std::vector<std::string>{"02 B8 05 00 BF", "02 B8 05 01 C0", "01 B0 00 B1"}));
    if (asks) fw.rxdatarq();
    for (int i = 0; i < 3; ++i) sr.buildrq(true), fw.tick();
    EXPECT_EQ(sent(), std::vector<std::string>{chunk});
    fw.rxdatarq();
    EXPECT_EQ(sent(), std::vector<std::string>{"01 B0 01 B2"});
    fw.krestart_Action();
    sent();
  }
}

TEST_F(FirmwareTest, RequestsAreAnsweredOnlyFromAnImageChosenInThisDownload) {
  fw.rxdatarq();
  EXPECT_TRUE(sent().empty());
  fw.kenabsw_Action();
  sr.buildrq(true);
  EXPECT_EQ(sent(), std::vector<std::string>{"01 B0 00 B1"});
  fw.rxdatarq();
  EXPECT_TRUE(sent().empty());
  choose(file(3));
  fw.rxdatarq();  // the keyboard may ask before "Start"
  EXPECT_EQ(sent(), std::vector<std::string>{"04 B0 01 01 02 03 BB"});
  EXPECT_FALSE(fw.controls().pbarvisible);  // only "Start" shows the bar
  EXPECT_EQ(fw.controls().pbarvalue, 3);
  fw.rxdatarq();
  EXPECT_EQ(sent(), std::vector<std::string>{"01 B0 01 B2"});

  // After "Finished" and "Restart", or after "Reset", "Enable" begins anew:
  // the keyboard's first request meets no image, and the file is chosen again.
  const std::pair<std::function<void()>, std::string> leaves[] = {
      {[&] { fw.krestart_Action(); }, "01 B0 04 B5"},
      {[&] { fw.KReset_Action(); }, "01 B0 05 B6"},
  };
  for (const auto& [leave, frame] : leaves) {
    leave();
    fw.kenabsw_Action();
    EXPECT_EQ(fw.image(), std::nullopt);
    fw.rxdatarq();
    fw.Downdone();
    EXPECT_EQ(sent(), std::vector<std::string>{frame});
    EXPECT_EQ(state().substr(0, 5), "eFsRX");
    choose(file(3));
  }
}

TEST_F(FirmwareTest, TheDialogAndTheRowsNamingTheFile) {
  dialogs.docs = "/home/someone/Documents";
  const fs::path a = file(4, "a.bin");
  const fs::path b = file(4, "b.bin");
  fw.kenabsw_Action();
  choose(a);
  ASSERT_EQ(dialogs.opened.size(), 1u);
  const filerequest& r = dialogs.opened[0];
  EXPECT_EQ(r.title, "Select a Bin file");
  EXPECT_EQ(r.folder, dialogs.docs);
  EXPECT_EQ(r.typetitle, "binary");
  EXPECT_EQ(r.extension, "bin");
  EXPECT_EQ(fw.controls().Desc, (std::vector<std::string>{a.string(), "a.bin"}));
  EXPECT_EQ(fw.f(), a);
  choose(b);  // "File" is off until the next "Enable"
  EXPECT_EQ(dialogs.opened.size(), 1u);

  // The rows pile up, unless the traffic view is open when a file is chosen.
  fw.KReset_Action();
  fw.kenabsw_Action();
  choose(b);
  EXPECT_EQ(fw.controls().Desc.size(), 4u);
  fw.trafficshown = [] { return true; };
  fw.KReset_Action();
  fw.kenabsw_Action();
  choose(b);
  EXPECT_EQ(fw.controls().Desc, (std::vector<std::string>{b.string(), "b.bin"}));
}

TEST_F(FirmwareTest, OnlyRegularFilesUpToSixteenMebibytesAreTaken) {
  const fs::path fifo = folder.path() / "pipe.bin";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path big = folder.path() / "big.bin";
  std::ofstream(big).close();
  fs::resize_file(big, (16u << 20) + 1);  // sparse: nothing is written
  const std::pair<fs::path, std::string> refused[] = {
      {fifo, "is not a regular file."},  // must come back at once, though nobody writes it
      {folder.path(), "is not a regular file."},
      {"/dev/zero", "is not a regular file."},
      {folder.path() / "missing.bin", "cannot be read."},
      {big, "is larger than 16 MiB, more than any firmware."},
      {file(0, "empty.bin"), "is empty: it holds no firmware."},
  };
  fw.kenabsw_Action();
  for (const auto& [p, why] : refused) {
    SCOPED_TRACE(p);
    boxes.texts.clear();
    choose(p);
    EXPECT_EQ(boxes.texts,
              std::vector<std::string>{"The firmware file \"" + p.string() + "\" " + why});
    EXPECT_EQ(state(), "eFsRX --- 0/100");  // as after a cancel: another file can be chosen
    EXPECT_EQ(fw.f(), std::nullopt);
    fw.rxdatarq();
    EXPECT_TRUE(sent().empty());
  }
  fs::resize_file(big, 16u << 20);
  choose(big);
  EXPECT_TRUE(boxes.texts.size() == 1);
  EXPECT_EQ(fw.controls().pbarmaximum, 16 << 20);
}

// The image is the file as it was when chosen, whatever happens to it later.
TEST_F(FirmwareTest, TheImageIsTheFileAsChosen) {
  const std::pair<const char*, std::function<void(const fs::path&)>> changes[] = {
      {"shrinks", [](const fs::path& p) { fs::resize_file(p, 10); }},
      {"grows", [](const fs::path& p) { std::ofstream(p, std::ios::app) << "more"; }},
      {"vanishes", [](const fs::path& p) { fs::remove(p); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    fw.kenabsw_Action();
    sr.buildrq(true);  // the enter-download frame goes out
    sent();
    const fs::path bin = file(20);
    choose(bin);
    change(bin);
    fw.kstart_Action();
    fw.rxdatarq();
    fw.rxdatarq();
    fw.rxdatarq();
    EXPECT_EQ(sent(), (std::vector<std::string>{"09 B0 01 01 02 03 04 05 06 07 08 DE",
                                                "09 B0 01 09 0A 0B 0C 0D 0E 0F 10 1E",
                                                "05 B0 01 11 12 13 14 00", "01 B0 01 B2"}));
    EXPECT_TRUE(boxes.texts.empty());
    fw.krestart_Action();
    sent();
  }
}

}  // namespace
}  // namespace kx90
