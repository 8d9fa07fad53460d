/*
 * Checks how a failed serial-port open is explained, in two stages. explainopen turns an openfacts
 * record into a short brief and a full text. examineopen builds that record from a host described
 * by hostview. The first test feeds hand-built records, made with the denied, holder and facts
 * helpers, and checks the full text for phrases it must contain and phrases it must not. The
 * OpenProbe fixture lays out lock folders, a /proc tree and a group file inside a temporary
 * folder, so each case can vary lock contents, process names and group membership.
 */
#include "platform/openfailure.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/openprobe.h"
#include "support/fakes.h"

namespace kx90 {
namespace {

// A device the user may not open, of the given group and mode.
deviceaccess denied(const std::string& group, const std::string& mode, bool listed = false,
                    bool insession = false) {
  deviceaccess a;
  a.examined = true;
  a.mode = mode;
  a.owner = "root";
  a.group = group;
  // grouprw comes from characters 4 and 5 of the mode string. For "crw-rw----" they are "rw", so
  // it is true; for "crw-------" they are "--", so it is false. A mode shorter than four
  // characters would make substr throw std::out_of_range.
  a.grouprw = mode.substr(4, 2) == "rw";
  a.rootgroup = group == "root";
  a.listed = listed;
  a.insession = insession;
  return a;
}

portholder holder(int pid, bool alive, const std::string& program, const std::string& lock) {
  return {pid, alive, program, lock};
}

openfacts facts(const std::string& device, const std::string& reason, bool refused,
                std::optional<portholder> who, deviceaccess access, bool lockwritable = true) {
  openfacts f;
  f.device = device;
  f.reason = reason;
  f.denied = refused;
  f.holder = std::move(who);
  f.access = std::move(access);
  // The lock folder is always "/run/lock", which is why the unwritable-folder case expects that
  // path in its text.
  f.lockfolder = "/run/lock";
  f.lockwritable = lockwritable;
  return f;
}

struct opencase {
  const char* what;
  openfacts facts;
  std::string brief;
  std::vector<std::string> says;
  std::vector<std::string> never;
};

TEST(OpenFailure, TextsSayWhatStopsThePortAndAdviseOnlyWhatHelps) {
  const std::string locked = "Permission error while locking the device";
  const std::string lockfile = "/run/lock/LCK..ttyS0";
  // Same group and mode as a denied device, but marked usable. The cases built on it are ones
  // where permissions are not the obstacle, so their texts must not advise usermod.
  deviceaccess fine = denied("dialout", "crw-rw----");
  fine.usable = true;
  // brief is compared exactly. says and never are substrings the full text must and must not
  // contain.
  const opencase cases[] = {
      {"another program's lock, its process alive",
       facts("/dev/ttyS0", locked, true, holder(4242, true, "kx90", lockfile), fine),
       "in use by kx90 (process 4242)",
       {locked + "\n\n", "/dev/ttyS0 is in use by kx90 (process 4242)", lockfile},
       {"usermod", "group"}},
      {"held open without a lock, found through /proc",
       facts("/dev/ttyS0", locked, true, holder(77, true, "", ""), fine),
       "in use by process 77",
       {"/dev/ttyS0 is in use by process 77."},
       {"usermod", "holds its lock"}},
      {"a lock folder this user may not write in",
       facts("/dev/ttyS0", locked, true, std::nullopt, fine, false),
       "cannot write its lock",
       {"this user may not write in /run/lock."},
       {"usermod", "in use"}},
      {"refused although its permissions allow it",
       facts("/dev/ttyS0", locked, true, std::nullopt, fine),
       "in use by another program",
       {"in use by another program"},
       {"usermod"}},
      {"a group with access the user is not in",
       facts("/dev/ttyUSB0", "Permission denied", true, std::nullopt,
             denied("dialout", "crw-rw----")),
       "permission denied",
       {"/dev/ttyUSB0 belongs to the group \"dialout\"", "sudo usermod -aG dialout $USER",
        "log out and log in again"},
       {"member"}},
      {"already in the group, the session older than that",
       facts("/dev/ttyUSB0", "Permission denied", true, std::nullopt,
             denied("dialout", "crw-rw----", true, false)),
       "permission denied",
       {"member of the group \"dialout\"", "log out and log in again"},
       {"usermod"}},
      {"the root group, which is no group to join",
       facts("/dev/ttyS0", "Permission denied", true, std::nullopt, denied("root", "crw-rw----")),
       "permission denied",
       {"(crw-rw---- root root) let only root and the group \"root\" open it"},
       {"usermod", "log out"}},
      {"a group without read and write access",
       facts("/dev/ttyS0", "Permission denied", true, std::nullopt, denied("tty", "crw-------")),
       "permission denied",
       {"(crw------- root tty) let only root open it"},
       {"usermod", "log out"}},
      {"a dead process's lock says nothing of the port",
       facts("/dev/ttyS0", "Permission denied", true, holder(4242, false, "", lockfile),
             denied("dialout", "crw-rw----", false, false)),
       "permission denied",
       {"usermod -aG dialout"},
       {"in use", "4242"}},
      {"a dead process's lock this user may not remove",
       facts("/dev/ttyS0", locked, true, holder(4242, false, "", lockfile), fine),
       "stale lock " + lockfile,
       {"left by process 4242, which has ended", "sudo rm " + lockfile},
       {"in use"}},
      {"any other reason, told as it is",
       facts("/dev/ttyS9", "No such file or directory", false, std::nullopt, {}),
       "no such file or directory",
       {"No such file or directory"},
       {"\n"}},
      {"a device that cannot be examined gets no advice",
       facts("/nonexistent/ttyUSB9", "Permission denied", true, std::nullopt, {}),
       "permission denied",
       {"Permission denied"},
       {"usermod", "\n"}},
      {"no reason at all",
       facts("/dev/ttyS9", "", false, std::nullopt, {}),
       "will not open",
       {},
       {}},
  };
  // A case with empty says and never lists checks only the brief.
  for (const auto& c : cases) {
    const openexplanation why = explainopen(c.facts);
    EXPECT_EQ(why.brief, c.brief) << c.what;
    for (const auto& part : c.says) EXPECT_NE(why.full.find(part), std::string::npos) << c.what;
    for (const auto& part : c.never) EXPECT_EQ(why.full.find(part), std::string::npos) << c.what;
  }
}

// A machine in a folder: lock files, /proc and the group file.
struct OpenProbe : ::testing::Test {
  testing::tempfolder folder;
  hostview host;
  std::string device;
  // Group id of the file standing in for the device, read by stat in SetUp. The dialout line of
  // the group file is given this id so that it matches the file.
  gid_t gid = 0;

  void SetUp() override {
    host.lockdirs = {folder.path() / "run-lock", folder.path() / "var-lock"};
    host.proc = folder.path() / "proc";
    host.groupfile = folder.path() / "group";
    // Every path reports unusable unless a test replaces this function, as the end of the lock
    // test does.
    host.usable = [](const std::string&) { return false; };
    for (const auto& d : host.lockdirs) std::filesystem::create_directories(d);
    std::filesystem::create_directories(host.proc);
    device = (folder.path() / "ttyS0").string();
    // A plain file stands in for the device, which is why its mode later reads "-rw-rw----" rather
    // than starting with "c".
    std::ofstream(device) << "x";
    struct stat st {};
    ASSERT_EQ(::stat(device.c_str(), &st), 0);
    gid = st.st_gid;
  }
  void process(int pid, const std::string& comm) {
    std::filesystem::create_directories(host.proc / std::to_string(pid));
    // The comm file is written only for a non-empty name, so a case can have a live process that
    // /proc does not name.
    if (!comm.empty()) std::ofstream(host.proc / std::to_string(pid) / "comm") << comm << "\n";
  }
  void lock(size_t dir, const std::string& content) {
    // at() throws if dir is not 0 or 1.
    std::ofstream(host.lockdirs.at(dir) / lockname(device)) << content;
  }
  void groups(const std::string& members) {
    // The sys group, id gid + 1, lists bob, and a malformed line follows it. Only the dialout line
    // carries the file's group, so bob's sys membership must not count for the device.
    std::ofstream(host.groupfile) << "sys:x:" << gid + 1 << ":bob\nbroken line\ndialout:x:" << gid
                                  << ":" << members << "\n";
  }
};

TEST_F(OpenProbe, LockFilesNameTheirProcessAliveOrGone) {
  struct lockcase {
    const char* what;
    size_t dir;
    std::string content;
    bool running;
    std::string comm;
    int pid;  // 0: no holder found
    bool alive;
    std::string program;
  };
  // In the control-character case, the escape and bell are dropped and the expected name is cut to
  // 64 characters: "[2J" plus 61 x's.
  const lockcase cases[] = {
      {"a live process, its name from /proc", 0, "4242\nkx90\nvm\n", true, "kx90", 4242, true,
       "kx90"},
      {"ten-column ASCII in the other folder", 1, "      4243\n", true, "minicom", 4243, true,
       "minicom"},
      {"a live process /proc does not name", 0, "4244\nkx90\nvm\n", true, "", 4244, true, "kx90"},
      {"a process that is gone", 0, "4245\nkx90\nvm\n", false, "", 4245, false, ""},
      {"a name anyone could have written", 0,
       "4246\n\x1b[2J" + std::string(200, 'x') + "\x07\nvm\n", true, "", 4246, true,
       "[2J" + std::string(61, 'x')},
      {"no number in it", 0, "kx90\n", true, "", 0, false, ""},
      {"a number too long to be a process", 0, "99999999999999999999\n", true, "", 0, false, ""},
      {"empty", 0, "", true, "", 0, false, ""},
  };
  for (const auto& c : cases) {
    // Locks from the previous case are removed from both folders so they cannot be read again.
    for (const auto& d : host.lockdirs) std::filesystem::remove(d / lockname(device));
    lock(c.dir, c.content);
    if (c.running) process(c.pid ? c.pid : 1, c.comm);
    const openfacts f =
        examineopen(device, "Permission error while locking the device", true, host);
    // A holder exists only when the lock yields a process number; pid 0 in a case means none.
    ASSERT_EQ(f.holder.has_value(), c.pid != 0) << c.what;
    if (!f.holder) continue;
    EXPECT_EQ(f.holder->pid, c.pid) << c.what;
    EXPECT_EQ(f.holder->alive, c.alive) << c.what;
    EXPECT_EQ(f.holder->program, c.program) << c.what;
    EXPECT_EQ(f.holder->lockfile, (host.lockdirs[c.dir] / lockname(device)).string()) << c.what;
    // A lock counts as stale exactly when its process is not alive.
    EXPECT_EQ(stalelock(f), !c.alive) << c.what;
  }
  // Where /proc hides a process the kernel still knows it: its lock stays.
  for (const auto& d : host.lockdirs) std::filesystem::remove(d / lockname(device));
  lock(0, "4247\nkx90\n");
  // Process 4247 has no /proc entry, yet the running hook reports it alive, and the holder must
  // follow the hook. Resetting it afterwards returns later probes to /proc.
  host.running = [](int pid) { return pid == 4247; };
  EXPECT_TRUE(examineopen(device, "Permission denied", true, host).holder->alive);
  host.running = nullptr;
  // The lock goes in the first folder there is; whether the user may write there decides.
  std::filesystem::remove_all(host.lockdirs[0]);
  // With the first folder gone, only var-lock remains. The hook makes it usable, so the lock
  // folder is var-lock and it is writable.
  host.usable = [](const std::string& path) { return path.ends_with("var-lock"); };
  const openfacts f = examineopen(device, "Permission denied", true, host);
  EXPECT_EQ(f.lockfolder, host.lockdirs[1].string());
  EXPECT_TRUE(f.lockwritable);
}

TEST_F(OpenProbe, TheGroupFileAndTheSessionDecideTheAdvice) {
  ::chmod(device.c_str(), 0660);
  struct groupcase {
    const char* what;
    std::string members;
    std::string user;
    std::vector<gid_t> session;
    bool listed;
    bool insession;
  };
  const groupcase cases[] = {
      {"not a member", "alice,bob", "carol", {}, false, false},
      {"a member since this session began", "alice,bob", "bob", {}, true, false},
      {"a member in this session", "bob", "bob", {gid}, true, true},
  };
  for (const auto& c : cases) {
    groups(c.members);
    host.user = c.user;
    // The primary group is set to the sys id, so membership can only come from the dialout line or
    // the session.
    host.primarygroup = gid + 1;
    // insession depends on whether the session groups include the file's gid.
    host.sessiongroups = c.session;
    const deviceaccess a = examineopen(device, "Permission denied", true, host).access;
    EXPECT_TRUE(a.examined) << c.what;
    EXPECT_EQ(a.group, "dialout") << c.what;
    EXPECT_EQ(a.mode, "-rw-rw----") << c.what;
    EXPECT_TRUE(a.grouprw) << c.what;
    EXPECT_EQ(a.rootgroup, gid == 0) << c.what;
    EXPECT_EQ(a.listed, c.listed) << c.what;
    EXPECT_EQ(a.insession, c.insession) << c.what;
  }
  // The user's own group counts as a membership the group file need not list.
  host.primarygroup = gid;
  groups("");
  EXPECT_TRUE(examineopen(device, "Permission denied", true, host).access.listed);
  ::chmod(device.c_str(), 0600);
  EXPECT_FALSE(examineopen(device, "Permission denied", true, host).access.grouprw);
  // A path that does not exist cannot be examined.
  EXPECT_FALSE(
      examineopen(folder.path() / "gone", "Permission denied", true, host).access.examined);
}

TEST(OpenProbeNames, LockNamesFollowTheDevice) {
  EXPECT_EQ(lockname("/dev/ttyS0"), "LCK..ttyS0");
  // A slash below /dev becomes an underscore: "pts/3" gives "LCK..pts_3".
  EXPECT_EQ(lockname("/dev/pts/3"), "LCK..pts_3");
  // Leading blanks are accepted before the number, while a negative number yields 0.
  EXPECT_EQ(lockpid("  1234\n"), 1234);
  EXPECT_EQ(lockpid("-5\n"), 0);
}

}  // namespace
}  // namespace kx90
