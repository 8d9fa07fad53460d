// q9sim on its pseudo-terminal: with --pace no reply comes sooner than the
// line could carry the requests and the replies.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Reads until n bytes have come or the generous time is up.
std::vector<uint8_t> readbytes(int fd, size_t n, int ms) {
  std::vector<uint8_t> got;
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (got.size() < n && Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    uint8_t buf[256];
    const ssize_t k = ::read(fd, buf, sizeof buf);
    if (k > 0) got.insert(got.end(), buf, buf + k);
  }
  return got;
}

// q9sim started with the arguments; its first line of output is the terminal.
struct simprocess {
  pid_t pid = -1;
  std::string path;
  explicit simprocess(const char* option) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::execl(Q9SIM_PATH, Q9SIM_PATH, option, "--seconds", "60", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    FILE* lines = ::fdopen(out[0], "r");
    char line[256] = {};
    if (lines && std::fgets(line, sizeof line, lines)) path = line;
    if (!path.empty() && path.back() == '\n') path.pop_back();
    if (lines) std::fclose(lines);
  }
  ~simprocess() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
};

TEST(Q9sim, PaceHoldsEveryByteToTheLinesRate) {
  simprocess sim("--pace");
  const std::string& path = sim.path;
  ASSERT_FALSE(path.empty());
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0) << path;
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);

  // Eight revision requests (3 bytes each) and their replies (13 bytes each):
  // the last reply ends no sooner than 3 + 8 * 13 byte times of 312.5 us.
  std::vector<uint8_t> requests;
  for (int i = 0; i < 8; ++i) requests.insert(requests.end(), {0x00, 0xB3, 0xB3});
  const auto start = Clock::now();
  ASSERT_EQ(::write(fd, requests.data(), requests.size()), ssize_t(requests.size()));
  const auto replies = readbytes(fd, 8 * 13, 20000);
  const auto took = Clock::now() - start;
  ASSERT_EQ(replies.size(), 8u * 13);
  for (size_t r = 0; r < replies.size(); r += 13) EXPECT_EQ(replies[r + 1], 0xB3);
  EXPECT_GE(took, std::chrono::microseconds(107 * 3125 / 10));
  ::close(fd);
}

// Held as a USB-serial converter holds them: a full packet of 62 bytes goes
// on at once and starts the timer again; the rest waits for its expiry.
TEST(Q9sim, LatencyHoldsRepliesUntilAPacketIsFullOrTheTimerExpires) {
  simprocess sim("--latency=1000");
  ASSERT_FALSE(sim.path.empty());
  const int fd = ::open(sim.path.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0) << sim.path;
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);

  // Six revision replies of 13 bytes: 78 bytes, one full packet and 16 more.
  std::vector<uint8_t> requests;
  for (int i = 0; i < 6; ++i) requests.insert(requests.end(), {0x00, 0xB3, 0xB3});
  ASSERT_EQ(::write(fd, requests.data(), requests.size()), ssize_t(requests.size()));
  const auto start = Clock::now();
  const auto packet = readbytes(fd, 62, 900);
  const auto late = Clock::now();
  EXPECT_EQ(packet.size(), 62u);
  EXPECT_LT(late - start, std::chrono::milliseconds(900));
  const auto rest = readbytes(fd, 16, 3000);
  // The timer restarts as the packet leaves, which is after start; measured
  // from start, a reader late for the packet cannot make the hold look short.
  const auto held = Clock::now() - start;
  std::string all;
  for (const auto* part : {&packet, &rest})
    for (const uint8_t b : *part) all += std::to_string(b) + " ";
  EXPECT_EQ(rest.size(), 16u) << "received: " << all;
  EXPECT_GE(held, std::chrono::milliseconds(900)) << "received: " << all;
  ::close(fd);
}

}  // namespace
