// Copies of the key table kept before a firmware download: their names and
// order, writing two in one second, and removing only the program's oldest.
#include "keys/keybackup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/fakes.h"

namespace kx90 {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using std::chrono::system_clock;

// 2026-03-09 14:05:07 UTC.
const system_clock::time_point kMoment = system_clock::from_time_t(1773065107);

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> namesin(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(KeyBackupNames, NameByMomentAndSequenceAndReadBack) {
  const struct {
    system_clock::time_point at;
    int sequence;
    const char* name;
  } cases[] = {
      {kMoment, 1, "keys-2026-03-09_14-05-07Z.kxk"},
      {kMoment, 2, "keys-2026-03-09_14-05-07Z_02.kxk"},
      {kMoment, 99, "keys-2026-03-09_14-05-07Z_99.kxk"},
      {kMoment, 100, "keys-2026-03-09_14-05-07Z_100.kxk"},
      {system_clock::from_time_t(0), 1, "keys-1970-01-01_00-00-00Z.kxk"},
      // The part of a second is not named; it falls in the second it belongs to.
      {kMoment + std::chrono::milliseconds(999), 1, "keys-2026-03-09_14-05-07Z.kxk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keybackup::name(c.at, c.sequence), c.name);
    const auto r = keybackup::rankof(c.name);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->sequence, c.sequence);
  }
}

TEST(KeyBackupNames, OnlyNamesTheProgramMakesAreCopies) {
  for (const char* name : {
           "keys.kxk",
           "mykeys-2026-03-09_14-05-07Z.kxk",
           "Keys-2026-03-09_14-05-07Z.kxk",
           "keys-2026-03-09_14-05-07.kxk",
           "keys-2026-03-09_14-05-07Z.KXK",
           "keys-2026-03-09_14-05-07Z.kxk.bak",
           "keys-2026-03-09 14-05-07Z.kxk",
           "keys-2026-03-x9_14-05-07Z.kxk",
           "keys-2026-03-09_14-05-07Z_1.kxk",
           "keys-2026-03-09_14-05-07Z_01.kxk",
           "keys-2026-03-09_14-05-07Z_002.kxk",
           "keys-2026-03-09_14-05-07Z_1000.kxk",
           "keys-2026-03-09_14-05-07Z_ab.kxk",
           "keys-2026-03-09_14-05-07Z-2.kxk",
           ".keys-2026-03-09_14-05-07Z.kxk.kx90tmp-Ab12Cd",
           "",
       }) {
    EXPECT_FALSE(keybackup::rankof(name)) << name;
  }
}

// Later copies rank after earlier ones, across seconds, years and the
// sequence's third digit.
TEST(KeyBackupNames, RanksFollowTheMoments) {
  const std::vector<std::pair<system_clock::time_point, int>> inorder = {
      {kMoment - seconds(86400 * 400), 1},
      {kMoment, 1},
      {kMoment, 2},
      {kMoment, 99},
      {kMoment, 100},
      {kMoment + seconds(1), 1},
  };
  for (size_t i = 1; i < inorder.size(); ++i) {
    const auto before =
        keybackup::rankof(keybackup::name(inorder[i - 1].first, inorder[i - 1].second));
    const auto after = keybackup::rankof(keybackup::name(inorder[i].first, inorder[i].second));
    ASSERT_TRUE(before && after);
    EXPECT_LT(*before, *after) << i;
  }
}

TEST(KeyBackup, CopiesInOneSecondGetNamesOfTheirOwn) {
  testing::tempfolder folder;
  const fs::path backups = folder.path() / "share" / "KX-90" / "backups";
  const auto first = keybackup::keep(backups, "key\t0\t5\nkbd\t0\n", kMoment);
  const auto second = keybackup::keep(backups, "key\t0\t6\nkbd\t0\n", kMoment);
  ASSERT_TRUE(first.ok) << first.reason;
  ASSERT_TRUE(second.ok) << second.reason;
  EXPECT_EQ(first.file, backups / "keys-2026-03-09_14-05-07Z.kxk");
  EXPECT_EQ(second.file, backups / "keys-2026-03-09_14-05-07Z_02.kxk");
  EXPECT_EQ(contents(first.file), "key\t0\t5\nkbd\t0\n");
  EXPECT_EQ(contents(second.file), "key\t0\t6\nkbd\t0\n");
  EXPECT_EQ(namesin(backups).size(), 2u);  // no temporaries left
}

TEST(KeyBackup, AFolderThatCannotBeMadeIsSaidAndNothingIsWritten) {
  testing::tempfolder folder;
  std::ofstream(folder.path() / "share") << "a file where the folder would go";
  const auto kept = keybackup::keep(folder.path() / "share" / "backups", "kbd\t0\n", kMoment);
  EXPECT_FALSE(kept.ok);
  EXPECT_NE(kept.reason.find("share"), std::string::npos) << kept.reason;
  EXPECT_EQ(namesin(folder.path()), std::vector<std::string>{"share"});
}

// The newest copies stay, whatever order the folder lists them in; what the
// user put beside them stays too, however much it looks like a copy.
TEST(KeyBackup, OnlyTheNewestCopiesAreKept) {
  testing::tempfolder folder;
  const fs::path backups = folder.path();
  const std::vector<std::string> theirs = {"keys.kxk", "keys-2000-01-01_00-00-00Z.kxk.old",
                                           "keys-2000-01-01_00-00-00.kxk", "notes.txt"};
  for (const auto& name : theirs) std::ofstream(backups / name) << "mine";
  fs::create_directory(backups / "keys-2000-01-01_00-00-01Z.kxk");
  fs::create_symlink(backups / "keys.kxk", backups / "keys-2000-01-01_00-00-02Z.kxk");
  // 25 copies, the last five of one second.
  std::vector<std::string> made;
  for (int i = 0; i < 20; ++i)
    made.push_back(
        keybackup::keep(backups, "k", kMoment + seconds(i * 3600 - 99999), 1000).file.filename());
  for (int i = 0; i < 5; ++i)
    made.push_back(keybackup::keep(backups, "k", kMoment, 1000).file.filename());
  ASSERT_EQ(keybackup::prune(backups, 21), 4);
  ASSERT_EQ(keybackup::prune(backups, 21), 0);
  // One more copy brings it down to the default twenty.
  made.push_back(keybackup::keep(backups, "k", kMoment + seconds(1)).file.filename());
  std::vector<std::string> expected(made.end() - keybackup::kKept, made.end());
  for (const auto& name : theirs) expected.push_back(name);
  expected.push_back("keys-2000-01-01_00-00-01Z.kxk");
  expected.push_back("keys-2000-01-01_00-00-02Z.kxk");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesin(backups), expected);
}

// A clock set back makes the new copy look the oldest; it is kept all the
// same, and the oldest of the others makes room for it.
TEST(KeyBackup, TheCopyJustMadeStaysWhenTheClockWentBack) {
  testing::tempfolder folder;
  for (int i = 0; i < keybackup::kKept; ++i)
    keybackup::keep(folder.path(), "k", kMoment + seconds(i));
  const auto kept = keybackup::keep(folder.path(), "new", kMoment - seconds(86400));
  ASSERT_TRUE(kept.ok) << kept.reason;
  EXPECT_EQ(contents(kept.file), "new");
  EXPECT_EQ(namesin(folder.path()).size(), size_t(keybackup::kKept));
  EXPECT_FALSE(fs::exists(folder.path() / "keys-2026-03-09_14-05-07Z.kxk"));
}

TEST(KeyBackup, HomeIsShownAsTilde) {
  const struct {
    const char* file;
    const char* home;
    const char* shown;
  } cases[] = {
      {"/home/ann/.local/share/KX-90/backups/k.kxk", "/home/ann",
       "~/.local/share/KX-90/backups/k.kxk"},
      {"/home/ann/.local/share/k.kxk", "/home/ann/", "~/.local/share/k.kxk"},
      {"/home/anna/k.kxk", "/home/ann", "/home/anna/k.kxk"},
      {"/data/k.kxk", "", "/data/k.kxk"},
      {"/data/k.kxk", "/", "/data/k.kxk"},
  };
  for (const auto& c : cases) EXPECT_EQ(keybackup::shown(c.file, c.home), c.shown) << c.file;
}

}  // namespace
}  // namespace kx90
