// The traffic log file, streamed through a small buffer into a temporary
// that replaces the target only once it is complete and on disk.
#include "link/trafficsave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>

namespace kx90 {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChunk = 256 * 1024;

bool writeall(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t put = ::write(fd, data.data(), data.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = EIO;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// A new file beside target under a name nobody else uses; mode 0666 lets the
// user's umask decide, as for any file the program makes.
int createtemporary(const fs::path& target, std::string& temp) {
  std::random_device seed;
  std::mt19937 pick(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = target.string() + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(pick());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// A replaced link keeps pointing where it did: the file it names is replaced.
fs::path resolved(const fs::path& file) {
  std::error_code error;
  if (!fs::is_symlink(file, error)) return file;
  const fs::path target = fs::weakly_canonical(file, error);
  return error ? file : target;
}

// The header and the rows, oldest first, a chunk at a time.
bool writerows(int fd, const trafficrows& rows, const std::string& header) {
  std::string chunk;
  chunk.reserve(kChunk + 512);
  chunk = header + "\n";
  for (std::size_t row = rows.size(); row-- > 0;) {
    rows.appendline(row, chunk);
    if (chunk.size() < kChunk) continue;
    if (!writeall(fd, chunk)) return false;
    chunk.clear();
  }
  return writeall(fd, chunk);
}

void syncfolder(const fs::path& target) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : ".";
  const int dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) return;
  ::fsync(dirfd);
  ::close(dirfd);
}

}  // namespace

bool savetraffic(const trafficrows& rows, const fs::path& file, const std::string& header,
                 std::string& reason) {
  const fs::path target = resolved(file);
  std::string temp;
  const int fd = createtemporary(target, temp);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);

  int error = 0;
  if (!writerows(fd, rows, header) || ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    reason = std::strerror(error);
    return false;
  }
  syncfolder(target);
  return true;
}

}  // namespace kx90
