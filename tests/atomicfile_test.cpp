// The atomic writer's way out when the folder refuses its temporary: the file
// is rewritten in place, and only then.
#include "settings/atomicfile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
namespace atomicfile = kx90::atomicfile;

namespace {

// The temporary's creation failing as a folder (or a disk) would make it fail.
int refusedwith(int error) {
  errno = error;
  return -1;
}
int noaccess(const fs::path&, std::string&) {
  return refusedwith(EACCES);
}
int notpermitted(const fs::path&, std::string&) {
  return refusedwith(EPERM);
}
int diskfull(const fs::path&, std::string&) {
  return refusedwith(ENOSPC);
}

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "atomicfile_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder_);
  }

  static void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static int replacing(const fs::path& path, const std::string& data, atomicfile::tempmaker make) {
    return atomicfile::replacewith(
        path, [&](const atomicfile::sink& sink) { return sink(data); }, make);
  }
  int entries() const {
    return static_cast<int>(std::distance(fs::directory_iterator(folder_), {}));
  }

  fs::path folder_;
};

TEST_F(AtomicFileTest, ARefusedTemporaryRewritesAnExistingFileInPlace) {
  struct Case {
    const char* what;
    atomicfile::tempmaker make;
    const char* old;  // nullptr: no file yet
    const char* data;
    int error;
    const char* after;  // nullptr: still no file
  };
  const Case cases[] = {
      {"shorter contents are cut to their length", noaccess, "a much longer old text\n", "new\n", 0,
       "new\n"},
      {"longer contents grow the file", notpermitted, "old\n", "new and longer\n", 0,
       "new and longer\n"},
      {"no file to rewrite: the refusal is told", noaccess, nullptr, "new\n", EACCES, nullptr},
      {"a full disk is no refusal: old file kept", diskfull, "old\n", "new\n", ENOSPC, "old\n"},
  };
  for (const Case& c : cases) {
    const fs::path file = folder_ / "log.txt";
    fs::remove(file);
    if (c.old) put(file, c.old);
    EXPECT_EQ(replacing(file, c.data, c.make), c.error) << c.what;
    EXPECT_EQ(fs::exists(file), c.after != nullptr) << c.what;
    if (c.after) {
      EXPECT_EQ(read(file), c.after) << c.what;
    }
    EXPECT_EQ(entries(), c.after ? 1 : 0) << c.what << ": nothing else beside it";
  }
}

// In place means the same file: its mode, its inode, and through a link the file it names.
TEST_F(AtomicFileTest, InPlaceKeepsTheFileItselfAndFollowsALink) {
  const fs::path real = folder_ / "real.kxk";
  const fs::path link = folder_ / "link.kxk";
  put(real, "old contents\n");
  ::chmod(real.c_str(), 0640);
  fs::create_symlink(real, link);
  struct stat before {};
  ::stat(real.c_str(), &before);

  EXPECT_EQ(replacing(link, "new\n", noaccess), 0);
  struct stat after {};
  ::stat(real.c_str(), &after);
  EXPECT_EQ(read(real), "new\n");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
}

// A writer that fails in place is told as it would be through a temporary.
TEST_F(AtomicFileTest, AFailedWriteInPlaceReportsItsError) {
  const fs::path file = folder_ / "log.txt";
  put(file, "old\n");
  const int error = atomicfile::replacewith(
      file,
      [](const atomicfile::sink& sink) {
        sink("half");
        errno = EIO;
        return false;
      },
      noaccess);
  EXPECT_EQ(error, EIO);
  EXPECT_EQ(read(file), "old\n") << "a writer that failed must not have cut the old file";
}

// A disk that cannot take the longer contents refuses the rewrite before any
// old byte is lost. A file size limit stands in for the full disk: it is
// refused the same way, and needs no file system of its own.
TEST_F(AtomicFileTest, NoRoomForTheNewContentsKeepsTheOldFileInPlace) {
  const fs::path file = folder_ / "keys.kxk";
  const std::string old(100, 'o');
  put(file, old);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  const auto oldsignal = ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = saved;
  limit.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  const int error = replacing(file, std::string(8192, 'n'), noaccess);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldsignal);
  EXPECT_EQ(error, EFBIG);
  EXPECT_TRUE(read(file) == old) << "the old contents were overwritten";
}

// The real case. Root writes in any folder, so as root the saves run in a
// child that has become an unprivileged user owning the folder and the file.
TEST_F(AtomicFileTest, AWritableFileInAClosedFolderIsSaved) {
  constexpr uid_t kNobody = 65534;
  const fs::path file = folder_ / "log.txt";
  const fs::path other = folder_ / "other.txt";
  put(file, "old contents\n");
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(folder_.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
  }
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
  const auto saves = [&] {
    return std::array<int, 2>{atomicfile::replace(file, "new\n"), atomicfile::replace(other, "x")};
  };
  std::array<int, 2> got{-1, -1};
  if (!root) {
    got = saves();
  } else {
    int results[2];
    ASSERT_EQ(::pipe(results), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(results[0]);
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
      const auto r = saves();
      ::_exit(::write(results[1], r.data(), sizeof r) == ssize_t(sizeof r) ? 0 : 3);
    }
    ::close(results[1]);
    EXPECT_EQ(::read(results[0], got.data(), sizeof got), ssize_t(sizeof got));
    ::close(results[0]);
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(got[0], 0);
  EXPECT_EQ(read(file), "new\n");
  EXPECT_EQ(got[1], EACCES);
  EXPECT_FALSE(fs::exists(other));
}

}  // namespace
