// Key files: what a save writes for each model, the ".kxk" naming rule, the
// atomic replacement, the loader's rules, and the key-file dialogs.
#include "keys/keyfile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "keys/kxdialogs.h"
#include "support/fakes.h"
#include "support/platformfakes.h"

namespace kx90 {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// Records what a file hands on, in order.
struct recordingsink : keyfile::keysink {
  std::vector<std::string> calls;
  void settag(int key, int32_t code) override {
    calls.push_back("key " + std::to_string(key) + " " + std::to_string(code));
  }
  void Setkeyboard(int32_t model) override { calls.push_back("kbd " + std::to_string(model)); }
};

std::vector<std::string> loaded(const std::string& text) {
  recordingsink sink;
  keyfile::linereader reader(sink);
  reader.feed(text);
  reader.finish();
  return sink.calls;
}

// Key i carries the code 100 + i, key 3 none.
int32_t sampletag(int i) {
  return i == 3 ? -1 : 100 + i;
}

TEST(KeyfileWrite, KeyLinesFollowTheModelSetting) {
  struct Case {
    int32_t model;
    int lastkey;
  };
  for (const Case c : {Case{0, 21}, {1, 37}, {2, 31}, {3, 24}, {4, 0}, {-1, 0}, {99, 0}}) {
    std::string want;
    for (int i = 0; i <= c.lastkey; ++i)
      want += "key\t" + std::to_string(i) + "\t" + std::to_string(sampletag(i)) + "\n";
    want += "kbd\t" + std::to_string(c.model) + "\n";
    EXPECT_EQ(keyfile::keylines(sampletag, c.model), want) << "model " << c.model;
  }
  // A key without a macro is saved as -1, not as the byte it travels as.
  EXPECT_NE(keyfile::keylines(sampletag, 0).find("key\t3\t-1\n"), std::string::npos);
  // A table kept whole names the keys asked for, never more than a file may.
  for (const auto& [last, lines] : {std::pair{25, 26}, {99, keyfile::kKeys}}) {
    const std::string text = keyfile::keylines(sampletag, 4, last);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), lines + 1) << last;
    EXPECT_TRUE(text.ends_with("key\t" + std::to_string(lines - 1) + "\t" +
                               std::to_string(sampletag(lines - 1)) + "\nkbd\t4\n"));
  }
}

TEST(KeyfileWrite, KxkIsAppendedUnlessTheFileNameHoldsIt) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/d/keys", "/d/keys.kxk"},
      {"/d/KEYS.KXK", "/d/KEYS.KXK"},
      {"/d/my.kxk.old", "/d/my.kxk.old"},
      {"/d/a.Kxk", "/d/a.Kxk"},
      {"/d/x.kxk/keys", "/d/x.kxk/keys.kxk"},  // the folder's name does not count
      {"/d/keys.txt", "/d/keys.txt.kxk"},
      {"/d/kxk", "/d/kxk.kxk"},
  };
  for (const auto& [chosen, want] : cases) EXPECT_EQ(keyfile::withextension(chosen), want);
}

TEST(KeyfileWrite, SaveReplacesTheFileAndKeepsItsMode) {
  testing::tempfolder folder;
  testing::recordingboxes boxes;
  const fs::path file = folder.path() / "keys.kxk";
  write(file, "old contents that are longer than the new ones ...........................\n");
  ::chmod(file.c_str(), 0640);
  ASSERT_TRUE(keyfile::save(folder.path() / "keys", sampletag, 4, boxes));
  EXPECT_EQ(contents(file), "key\t0\t100\nkbd\t4\n");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1);  // no temporary left
}

TEST(KeyfileWrite, AFailedSaveKeepsTheOldFileAndTellsTheUser) {
  testing::tempfolder folder;
  testing::recordingboxes boxes;
  // The target is a folder: the temporary is written, but cannot take its place.
  const fs::path taken = folder.path() / "taken.kxk";
  fs::create_directory(taken);
  write(taken / "inside", "kept");
  EXPECT_FALSE(keyfile::save(taken, sampletag, 0, boxes));
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0],
            "The key file \"" + taken.string() + "\" could not be saved: Is a directory");
  EXPECT_EQ(contents(taken / "inside"), "kept");
  // A missing folder: nothing can be created at all.
  const fs::path nowhere = folder.path() / "missing" / "keys";
  EXPECT_FALSE(keyfile::save(nowhere, sampletag, 0, boxes));
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_EQ(boxes.texts[1], "The key file \"" + nowhere.string() +
                                ".kxk\" could not be saved: No such file or directory");
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(folder.path())) left.push_back(entry.path());
  EXPECT_EQ(left, std::vector<fs::path>{taken});  // no temporary behind
}

// A write that fails half-way (here the file size limit, as a full disk
// would) leaves the old file whole and no temporary behind.
TEST(KeyfileWrite, AWriteThatFailsHalfWayKeepsTheOldFile) {
  testing::tempfolder folder;
  testing::recordingboxes boxes;
  const fs::path file = folder.path() / "keys.kxk";
  write(file, "key\t0\t7\nkbd\t0\n");
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto oldhandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 40;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved = keyfile::save(file, sampletag, 0, boxes);
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::signal(SIGXFSZ, oldhandler);
  EXPECT_FALSE(saved);
  EXPECT_EQ(contents(file), "key\t0\t7\nkbd\t0\n");
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"The key file \"" + file.string() +
                                                  "\" could not be saved: File too large"});
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1);
}

TEST(KeyfileWrite, SavingThroughALinkReplacesTheFileItNames) {
  testing::tempfolder folder;
  testing::recordingboxes boxes;
  write(folder.path() / "real.kxk", "old");
  fs::create_symlink("real.kxk", folder.path() / "link.kxk");
  ASSERT_TRUE(keyfile::save(folder.path() / "link.kxk", sampletag, 4, boxes));
  EXPECT_TRUE(fs::is_symlink(folder.path() / "link.kxk"));
  EXPECT_EQ(contents(folder.path() / "real.kxk"), "key\t0\t100\nkbd\t4\n");
  // A link to a file that is not there yet, through a second link: the file is made there.
  fs::create_directory(folder.path() / "sub");
  fs::create_symlink("sub/new.kxk", folder.path() / "hop.kxk");
  fs::create_symlink("hop.kxk", folder.path() / "first.kxk");
  ASSERT_TRUE(keyfile::save(folder.path() / "first.kxk", sampletag, 4, boxes));
  EXPECT_TRUE(fs::is_symlink(folder.path() / "first.kxk"));
  EXPECT_EQ(contents(folder.path() / "sub" / "new.kxk"), "key\t0\t100\nkbd\t4\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path() / "sub"), {}), 1);
}

TEST(KeyfileLoad, LinesAreAppliedByTheirFirstField) {
  struct Case {
    std::string text;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"KEY\t3\t17\n", {"key 3 17"}},
      {"Key\t 4 \t-1\nkBd\t2\n", {"key 4 -1", "kbd 2"}},
      {"key\t5x\t12abc\n", {"key 5 12"}},                  // leading numbers
      {"key\t6\t  -3\nkbd\t 2\n", {"key 6 -3", "kbd 2"}},  // a last field keeps its blanks
      {"key\t1\t99999999999\n", {"key 1 2147483647"}},     // clamped to 32 bits
      {"key\t1\t-99999999999\n", {"key 1 -2147483648"}},
      {"\nnote\tthis\nkeys\t1\t2\n\tkey\t1\nkey\t6\t7", {"key 6 7"}},  // others ignored
      {"key\t0\t1\nkey\t45\t1\nkey\t2\t3\nkbd\t1\n", {"key 0 1"}},     // 45 stops
      {"key\t-1\t1\nkey\t2\t3\n", {}},
      {"key\t39\t1\nkey\t40\t1\n", {"key 39 1"}},
      {"kbd\t4\nkey\t1\t2\n", {"kbd 4", "key 1 2"}},
      {"kbd\t5\nkey\t1\t2\n", {}},  // a model outside 0..4 stops
      {"kbd\t-1\n", {}},
      {"key\t1\t2\rkey\t2\t3\r\nkey\t3\t4\n\nkey\t4\t5\r\rkbd\t0",
       {"key 1 2", "key 2 3", "key 3 4", "key 4 5", "kbd 0"}},
      {"\xEF\xBB\xBFkey\t1\t2\r\nkbd\t0", {"key 1 2", "kbd 0"}},  // a byte-order mark
      {"key\t1\t2\n\xEF\xBB\xBFkey\t2\t3\n", {"key 1 2"}},        // only before the first line
  };
  for (const auto& c : cases) EXPECT_EQ(loaded(c.text), c.calls) << c.text;
}

TEST(KeyfileLoad, LineEndsMaySplitAcrossReads) {
  const std::string text = "\xEF\xBB\xBFkey\t1\t2\r\nkey\t2\t3\r\nkbd\t3\r\n";
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    recordingsink sink;
    keyfile::linereader reader(sink);
    reader.feed(std::string_view(text).substr(0, cut));
    reader.feed(std::string_view(text).substr(cut));
    reader.finish();
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"key 1 2", "key 2 3", "kbd 3"})) << cut;
  }
}

TEST(KeyfileLoad, AnOverlongLineKeepsOnlyItsStart) {
  const std::string digits(keyfile::kMaxLine, '7');
  EXPECT_EQ(loaded("key\t1\t2" + digits + "\nkey\t2\t3\n"),
            (std::vector<std::string>{"key 1 2147483647", "key 2 3"}));
  // The cut-off end of a long line is not read as a line of its own.
  const std::string padding(keyfile::kMaxLine, ' ');
  EXPECT_EQ(loaded("note" + padding + "key\t45\t1\nkey\t2\t3\n"),
            (std::vector<std::string>{"key 2 3"}));
}

TEST(KeyfileLoad, OnlyRegularFilesAreLoaded) {
  testing::tempfolder folder;
  recordingsink sink;
  const fs::path file = folder.path() / "saved.kxk";
  testing::recordingboxes boxes;
  ASSERT_TRUE(keyfile::save(file, sampletag, 0, boxes));
  EXPECT_TRUE(keyfile::load(file, sink));
  ASSERT_EQ(sink.calls.size(), 23u);
  EXPECT_EQ(sink.calls[3], "key 3 -1");
  EXPECT_EQ(sink.calls.back(), "kbd 0");

  sink.calls.clear();
  EXPECT_FALSE(keyfile::load(folder.path() / "missing.kxk", sink));
  EXPECT_FALSE(keyfile::load(folder.path(), sink));
  const fs::path fifo = folder.path() / "fifo.kxk";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(keyfile::load(fifo, sink));  // and does not hang
  EXPECT_TRUE(sink.calls.empty());
}

TEST(KxDialogs, ProposeTheNameAndTitleOfTheMq7Setting) {
  testing::tempfolder folder;
  config settings(folder.path());
  settings.initconfig("KX-90");
  testing::scripteddialogs dialogs;
  dialogs.docs = "/home/user/Documents";
  dialogs.answers = {fs::path("/tmp/a.kxk"), std::nullopt};
  EXPECT_EQ(cbsr::saveaskxfile(dialogs, settings), fs::path("/tmp/a.kxk"));
  EXPECT_EQ(cbsr::openkxfile(dialogs, settings), std::nullopt);
  settings.putbool("mq7", true);
  cbsr::openkxfile(dialogs, settings);

  ASSERT_EQ(dialogs.saved.size(), 1u);
  ASSERT_EQ(dialogs.opened.size(), 2u);
  for (const filerequest& r : {dialogs.saved[0], dialogs.opened[0]}) {
    EXPECT_EQ(r.title, "Select a KX-90 file");
    EXPECT_EQ(r.proposedname, "kx90.kxk");
    EXPECT_EQ(r.folder, fs::path("/home/user/Documents"));
    EXPECT_EQ(r.typetitle, "kx90");
    EXPECT_EQ(r.extension, "kxk");
  }
  // The save dialog adds the extension itself, so its question about replacing a file names the
  // file that is written.
  EXPECT_EQ(dialogs.saved[0].defaultsuffix, "kxk");
  EXPECT_EQ(dialogs.opened[0].defaultsuffix, "");
  EXPECT_EQ(dialogs.opened[1].title, "Select a MQ-7  file");
  EXPECT_EQ(dialogs.opened[1].proposedname, "mq7.kxk");
}

}  // namespace
}  // namespace kx90
