// The temporary-and-rename replacement of a file, its in-place fallback, and
// the clean-up of the temporaries that a killed process leaves behind.
#include "settings/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>

namespace kx90::atomicfile {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTempLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kTempSuffix = 6;
constexpr std::string_view kTempMarker = ".kx90tmp-";
// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

bool writeall(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t put = ::write(fd, data.data(), data.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = EIO;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

fs::path folderof(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// What a temporary's name starts with, for a target named name.
std::string temporaryprefix(std::string_view name) {
  std::string prefix = ".";
  prefix += name;
  prefix += kTempMarker;
  return prefix;
}

bool isold(const struct stat& st, std::chrono::seconds minage) {
  const auto written = std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec);
  return std::chrono::system_clock::now() - written >= minage;
}

// A new file beside target under a name nobody else uses; created with mode
// 0666 so that the user's umask decides, as for any file the program makes.
int createtemporary(const fs::path& target, std::string& temp) {
  std::random_device seed;
  std::mt19937 pick(seed());
  std::uniform_int_distribution<size_t> letter(0, kTempLetters.size() - 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = (folderof(target) / temporaryprefix(target.filename().string())).string();
    for (size_t i = 0; i < kTempSuffix; ++i) temp += kTempLetters[letter(pick)];
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Makes a rename in folder durable; the file is complete either way, so a
// failure here is not worth reporting.
void syncfolder(const fs::path& folder) {
  const int dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) return;
  ::fsync(dirfd);
  ::close(dirfd);
}

// Only a folder's refusal sends a write in place; a full disk or a missing
// folder would fail there too, or worse, half-way through the old contents.
bool folderrefused(int error) {
  return error == EACCES || error == EPERM;
}

// Makes room for length bytes in fd before any old byte is overwritten, so a
// full disk (or a size limit) refuses the rewrite while the old contents are
// still whole. A file system that cannot reserve space is written without.
int reserve(int fd, off_t length) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  if (length <= st.st_size) return 0;
  if (::fallocate(fd, 0, 0, length) == 0) return 0;
  const int error = errno;
  if (error == EOPNOTSUPP || error == ENOSYS) return 0;
  // Whatever part was reserved goes again; the old bytes were never touched.
  [[maybe_unused]] const int undone = ::ftruncate(fd, st.st_size);
  return error;
}

// Writes the whole contents over target, then cuts it to their length and
// syncs. This runs only when no temporary can stand beside target, and a file
// whose folder is closed is still the user's to rewrite. The contents are
// gathered first and their room reserved, so that a writer that fails or a
// disk that is full leaves the old file as it was; only a failing disk
// half-way through can still leave a mix. Returns 0 or the errno of the step
// that failed.
int rewriteinplace(const fs::path& target, const std::function<bool(const sink&)>& write) {
  std::string contents;
  const sink gather = [&contents](std::string_view piece) {
    contents += piece;
    return true;
  };
  errno = 0;
  if (!write(gather)) return errno != 0 ? errno : EIO;
  // Not blocking: should target have turned into a pipe since it was looked at, the open
  // must not wait for a reader. A regular file ignores the flag.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno;
  const auto length = static_cast<off_t>(contents.size());
  int error = reserve(fd, length);
  if (error == 0 && !writeall(fd, contents)) error = errno;
  if (error == 0 && ::ftruncate(fd, length) != 0) error = errno;
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

bool isregularfile(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

fs::path resolved(const fs::path& file) {
  // Followed link by link, so that a link whose file does not exist yet still creates it there.
  fs::path path = file;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(path, error)) return path;
    const fs::path next = fs::read_symlink(path, error);
    if (error) return path;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return file;  // a loop of links names no file
}

int replace(const fs::path& file, std::string_view data) {
  return replacewith(file, [data](const sink& put) { return put(data); });
}

int replacewith(const fs::path& file, const std::function<bool(const sink&)>& write) {
  return replacewith(file, write, createtemporary);
}

int replacewith(const fs::path& file, const std::function<bool(const sink&)>& write,
                tempmaker maketemporary) {
  const fs::path target = resolved(file);
  std::string temp;
  const int fd = maketemporary(target, temp);
  if (fd < 0) {
    const int refused = errno;
    if (!folderrefused(refused) || !isregularfile(target)) return refused;
    return rewriteinplace(target, write);
  }
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);

  int error = 0;
  const sink put = [fd](std::string_view piece) { return writeall(fd, piece); };
  errno = 0;
  if (!write(put)) error = errno != 0 ? errno : EIO;
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return error;
  }
  syncfolder(folderof(target));
  return 0;
}

bool istemporary(std::string_view name, std::string_view target) {
  const std::string prefix = temporaryprefix(target);
  if (target.empty() || name.size() != prefix.size() + kTempSuffix) return false;
  if (!name.starts_with(prefix)) return false;
  const std::string_view suffix = name.substr(prefix.size());
  return std::all_of(suffix.begin(), suffix.end(),
                     [](char c) { return kTempLetters.find(c) != std::string_view::npos; });
}

int removeleftovers(const fs::path& file, std::chrono::seconds minage) {
  const std::string target = file.filename().string();
  if (target.empty()) return 0;
  std::error_code error;
  fs::directory_iterator entries(folderof(file), error);
  if (error) return 0;
  int removed = 0;
  // The non-throwing increment: a folder that changes under the loop just ends it.
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const fs::path path = entries->path();
    if (!istemporary(path.filename().string(), target)) continue;
    // Never a link, a folder or another user's file, whatever its name.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    if (!isold(st, minage)) continue;
    removed += ::unlink(path.c_str()) == 0;
  }
  return removed;
}

}  // namespace kx90::atomicfile
