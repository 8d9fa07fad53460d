// Resetting a pseudo-terminal's line settings before an open sets them again.
#include "platform/ptyline.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace kx90 {

namespace {

// The kernel numbers the slaves of its pseudo-terminals under eight majors
// from 136 on.
constexpr unsigned kFirstSlaveMajor = 136;
constexpr unsigned kSlaveMajors = 8;

}  // namespace

bool ispseudoterminal(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned m = major(st.st_rdev);
  return m >= kFirstSlaveMajor && m < kFirstSlaveMajor + kSlaveMajors;
}

bool plainpseudoterminal(const std::string& path) {
  if (!ispseudoterminal(path)) return false;
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  termios t{};
  bool done = ::tcgetattr(fd, &t) == 0;
  if (done) {
    t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | PARODD | CLOCAL | CRTSCTS);
    done = ::tcsetattr(fd, TCSANOW, &t) == 0;
  }
  ::close(fd);
  return done;
}

}  // namespace kx90
