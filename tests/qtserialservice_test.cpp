#include "platform/qtserialservice.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <fstream>

#include "platform/lowlatency.h"
#include "platform/openprobe.h"
#include "support/fakes.h"
#include "support/hex.h"
#include "support/qtwait.h"

namespace kx90 {
namespace {

using testing::spin;
using testing::waitfor;

// A pseudo-terminal whose slave path the service lists as an extra port.
struct ptypair {
  int master = -1;
  int slave = -1;
  std::string path;
  ptypair() {
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
  }
  ~ptypair() {
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
  }
};

struct QtSerialServiceTest : ::testing::Test {
  ptypair pty;
  qtserialservice service{{pty.path}};
  int index = -1;

  void SetUp() override {
    ASSERT_FALSE(pty.path.empty());
    const auto names = service.portnames();
    ASSERT_FALSE(names.empty());
    ASSERT_GE(names.size(), 2u);
    index = static_cast<int>(names.size()) - 2;
    EXPECT_EQ(names[index], pty.path);
    service.setlinesettings(linesettings{});
    ASSERT_TRUE(service.open(index));
  }
};

TEST_F(QtSerialServiceTest, OpensWithTheProtocolsLineSettings) {
  termios t{};
  ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
  EXPECT_EQ(cfgetispeed(&t), B38400);
  EXPECT_EQ(cfgetospeed(&t), B38400);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_FALSE(t.c_cflag & CRTSCTS);
  EXPECT_FALSE(t.c_iflag & (IXON | IXOFF));
  // The pty driver drops PARENB whatever is asked; the port reports odd.
  EXPECT_EQ(service.current(), linesettings{});
  EXPECT_EQ(service.portname(index), pty.path);
}

// A program that ended without closing the port (killed, crashed) leaves a
// pseudo-terminal in its own settings less the parity the terminal cannot
// keep. Setting them again then changes nothing, which the C library takes
// for a refusal ("invalid argument"); the port still opens.
TEST_F(QtSerialServiceTest, OpensAPseudoTerminalLeftInItsOwnSettings) {
  termios left{};
  ASSERT_EQ(tcgetattr(pty.slave, &left), 0);
  service.close();
  ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &left), 0);
  EXPECT_TRUE(service.open(index)) << service.openfailure();
  EXPECT_TRUE(service.isopen());
  EXPECT_EQ(service.current(), linesettings{});
}

TEST_F(QtSerialServiceTest, MovesBytesBothWays) {
  std::vector<uint8_t> got;
  service.ondataavailable([&] {
    auto more = service.readall();
    got.insert(got.end(), more.begin(), more.end());
  });
  const auto frame = testing::hex("14 B9 0A 01 00 00 D8");
  ASSERT_EQ(::write(pty.master, frame.data(), frame.size()), 7);
  EXPECT_TRUE(waitfor([&] { return got.size() == 7; }));
  EXPECT_EQ(got, frame);

  service.write(testing::hex("01 B9 01 BB"));
  uint8_t buf[16];
  ASSERT_TRUE(waitfor([&] {
    pollfd p{pty.master, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
  }));
  EXPECT_EQ(::read(pty.master, buf, sizeof buf), 4);
  EXPECT_EQ(testing::tohex(std::span(buf, 4)), "01 B9 01 BB");
}

TEST_F(QtSerialServiceTest, ClosesAPortWhoseOtherSideWentAway) {
  int lost = 0;
  service.onlost([&] { ++lost; });
  ::close(pty.master);
  pty.master = -1;
  EXPECT_TRUE(waitfor([&] { return lost > 0; }));
  waitfor([] { return false; }, 200);
  EXPECT_EQ(lost, 1);
  EXPECT_FALSE(service.isopen());
}

// Everything the master side has to read within ms, in order.
std::vector<uint8_t> drainmaster(int master, int ms) {
  std::vector<uint8_t> got;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 0) != 1) continue;
    uint8_t buf[256];
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n > 0) got.insert(got.end(), buf, buf + n);
  }
  return got;
}

// Output stopped on the terminal, as a bridge applying flow control does:
// the port stays open, nothing is lost or reordered, and the wait is told.
TEST_F(QtSerialServiceTest, ALineThatRefusesBytesKeepsThemInOrderUntilItTakesThem) {
  int lost = 0;
  std::vector<bool> blocked;
  service.onlost([&] { ++lost; });
  service.onblocked([&](bool on) { blocked.push_back(on); });
  ASSERT_EQ(tcflow(pty.slave, TCOOFF), 0);
  std::string want;
  for (int i = 0; i < 20; ++i) {
    const auto frame = testing::hex("02 B8 05 00 BF");
    service.write(frame);
    want += (want.empty() ? "" : " ") + testing::tohex(frame);
    service.write(testing::hex("01 B9 01 BB"));
    want += " 01 B9 01 BB";
    spin(10);
  }
  EXPECT_TRUE(drainmaster(pty.master, 100).empty());
  EXPECT_EQ(blocked, std::vector<bool>{true});
  EXPECT_TRUE(service.isopen());

  ASSERT_EQ(tcflow(pty.slave, TCOON), 0);
  EXPECT_EQ(testing::tohex(drainmaster(pty.master, 300)), want);
  EXPECT_EQ(blocked, (std::vector<bool>{true, false}));
  service.write(testing::hex("01 B9 02 BC"));
  EXPECT_EQ(testing::tohex(drainmaster(pty.master, 100)), "01 B9 02 BC");
  EXPECT_EQ(lost, 0);
  EXPECT_TRUE(service.isopen());
}

// The other side going away while bytes wait is a real failure: the port
// closes once and the waiting bytes go with it.
TEST_F(QtSerialServiceTest, AHangUpWhileBytesWaitStillLosesThePort) {
  int lost = 0;
  service.onlost([&] { ++lost; });
  ASSERT_EQ(tcflow(pty.slave, TCOOFF), 0);
  service.write(testing::hex("01 B9 01 BB"));
  ::close(pty.master);
  pty.master = -1;
  EXPECT_TRUE(waitfor([&] { return lost > 0; }));
  spin(200);
  EXPECT_EQ(lost, 1);
  EXPECT_FALSE(service.isopen());
  service.write(testing::hex("01 B9 01 BB"));  // a closed port takes writes quietly
  EXPECT_EQ(lost, 1);
}

// Each opened port's driver is asked for low latency with that port's
// descriptor; a refusal, as a pseudo-terminal gives, leaves the port as it was.
TEST(QtSerialService, AsksForLowLatencyOnOpenAndCarriesOnWhenRefused) {
  ptypair pty;
  ASSERT_FALSE(pty.path.empty());
  qtserialservice service{{pty.path}};
  std::vector<dev_t> asked;
  std::vector<bool> granted;
  service.setlowlatency([&](int fd) {
    struct stat st {};
    asked.push_back(::fstat(fd, &st) == 0 ? st.st_rdev : 0);
    granted.push_back(asklowlatency(fd));
  });
  const auto names = service.portnames();
  service.setlinesettings(linesettings{});
  ASSERT_TRUE(service.open(static_cast<int>(names.size()) - 2));
  struct stat slave {};
  ASSERT_EQ(::stat(pty.path.c_str(), &slave), 0);
  EXPECT_EQ(asked, std::vector<dev_t>{slave.st_rdev});
  EXPECT_EQ(granted, std::vector<bool>{false});
  EXPECT_TRUE(service.isopen());
  EXPECT_EQ(service.current(), linesettings{});
  service.write(testing::hex("01 B9 01 BB"));
  uint8_t buf[8];
  ASSERT_TRUE(waitfor([&] {
    pollfd p{pty.master, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
  }));
  EXPECT_EQ(::read(pty.master, buf, sizeof buf), 4);

  ASSERT_TRUE(service.open(static_cast<int>(names.size()) - 1));  // the simulated keyboard
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_FALSE(asklowlatency(-1));
}

// A port another program has says by whom; once that program is gone, its
// lock is no obstacle, even one that Qt would not clear itself (written on
// a machine of another name).
TEST_F(QtSerialServiceTest, APortInUseNamesItsHolderAndADeadHoldersLockIsCleared) {
  qtserialservice other{{pty.path}};
  other.portnames();
  EXPECT_FALSE(other.open(index));
  const std::string self = "(process " + std::to_string(::getpid()) + ")";
  EXPECT_NE(other.openfailure().find(pty.path + " is in use by "), std::string::npos)
      << other.openfailure();
  EXPECT_NE(other.openfailure().find(self), std::string::npos) << other.openfailure();
  EXPECT_EQ(other.openfailure().find("usermod"), std::string::npos) << other.openfailure();
  EXPECT_EQ(other.openreason().rfind("in use by ", 0), 0u) << other.openreason();

  service.close();
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  const std::string lock = "/run/lock/" + lockname(pty.path);
  std::ofstream(lock) << gone << "\nkx90\nanother-machine\n";
  if (!std::filesystem::exists(lock)) GTEST_SKIP() << "no lock folder to write to";
  EXPECT_TRUE(other.open(index)) << other.openfailure();
  other.close();
  std::filesystem::remove(lock);
}

// An extra path that is gone is not offered; one that is there but no
// terminal is offered and fails to open, with the system's reason.
TEST(QtSerialService, OpenOutsideTheListFailsAndAGonePathIsNotListed) {
  testing::tempfolder folder;
  const std::string notatty = (folder.path() / "notatty").string();
  std::ofstream(notatty) << "x";
  qtserialservice service{{"/dev/kx90-no-such-port", notatty}};
  const auto names = service.portnames();
  const int n = static_cast<int>(names.size());
  EXPECT_EQ(std::count(names.begin(), names.end(), "/dev/kx90-no-such-port"), 0);
  ASSERT_GE(n, 2);
  EXPECT_EQ(names[n - 2], notatty);  // the simulated keyboard is last
  EXPECT_FALSE(service.open(n));
  EXPECT_FALSE(service.open(n - 2));
  EXPECT_FALSE(service.openfailure().empty());
  EXPECT_FALSE(service.open(-1));
  EXPECT_FALSE(service.isopen());
  EXPECT_EQ(service.portname(n), "");
}

}  // namespace
}  // namespace kx90
