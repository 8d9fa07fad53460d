// Reading a firmware file whole, with the reasons one is refused.
#include "prefs/firmwareimage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kx90 {

namespace {

std::string named(const std::filesystem::path& path) {
  return "The firmware file \"" + path.string() + "\"";
}

firmwareimage refused(std::string message) {
  return {.bytes = {}, .error = std::move(message)};
}

// Reads to the end, but never more than one byte past the limit: a file that
// grows while it is read is still found too large without filling memory.
bool readall(int fd, std::vector<uint8_t>& bytes) {
  constexpr size_t kStep = 1 << 16;
  for (;;) {
    const size_t have = bytes.size();
    if (have > firmwareimage::kMaxBytes) return true;
    const size_t want = std::min<size_t>(kStep, firmwareimage::kMaxBytes + 1 - have);
    bytes.resize(have + want);
    ssize_t n;
    do {
      n = ::read(fd, bytes.data() + have, want);
    } while (n < 0 && errno == EINTR);
    bytes.resize(have + static_cast<size_t>(n > 0 ? n : 0));
    if (n < 0) return false;
    if (n == 0) return true;
  }
}

}  // namespace

firmwareimage loadimage(const std::filesystem::path& path) {
  // Without O_NONBLOCK a pipe that nobody writes would hang the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return refused(named(path) + " cannot be read.");
  firmwareimage image;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    image = refused(named(path) + " cannot be read.");
  } else if (!S_ISREG(st.st_mode)) {
    image = refused(named(path) + " is not a regular file.");
  } else if (static_cast<uint64_t>(st.st_size) > firmwareimage::kMaxBytes) {
    image = refused(named(path) + " is larger than 16 MiB, more than any firmware.");
  } else if (!readall(fd, image.bytes)) {
    image = refused(named(path) + " cannot be read.");
  } else if (image.bytes.size() > firmwareimage::kMaxBytes) {
    image = refused(named(path) + " is larger than 16 MiB, more than any firmware.");
  } else if (image.bytes.empty()) {
    // The keyboard would be told at once that an image of nothing is complete.
    image = refused(named(path) + " is empty: it holds no firmware.");
  }
  ::close(fd);
  return image;
}

}  // namespace kx90
