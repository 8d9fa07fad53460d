// The settings store: lookups in the 128-pair table, the typed getters and putters, and the
// loading and atomic rewriting of the settings file.
#include "settings/config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>

#include "settings/atomicfile.h"
#include "text/asciitext.h"
#include "text/bytemark.h"

namespace kx90 {

namespace {

constexpr const char* kDefaultFont = "Tahoma";

bool isLineEnd(char c) {
  return c == '\r' || c == '\n';
}

bool hasLineEnd(std::string_view s) {
  return std::find_if(s.begin(), s.end(), isLineEnd) != s.end();
}

using Table = std::array<std::string, config::kLines>;

// Fills the table with the file's first kLines lines, accepting CR, LF and CR LF as line ends.
// Returns false when the file is there but cannot be read, so the caller can fall back to an
// empty table rather than a half-loaded one.
bool readTable(const std::filesystem::path& file, Table& table) {
  // O_NONBLOCK keeps a FIFO planted under the settings name from hanging start-up.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }

  size_t line = 0;
  bool afterCR = false;
  char buffer[64 * 1024];
  bool ok = true;
  while (line < table.size()) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    const char* p = buffer;
    const char* const end = buffer + got;
    // A CR that ended the previous chunk may pair with an LF that starts this one.
    if (afterCR && *p == '\n') ++p;
    afterCR = false;
    while (p < end && line < table.size()) {
      const char* stop = std::find_if(p, end, isLineEnd);
      table[line].append(p, stop);
      if (stop == end) break;
      ++line;
      p = stop + 1;
      if (*stop == '\r') {
        if (p == end) {
          afterCR = true;
        } else if (*p == '\n') {
          ++p;
        }
      }
    }
  }
  ::close(fd);
  return ok;
}

// The whole file's writing, on whichever thread does it: the folder first, then the file.
int writefile(const std::filesystem::path& file, const std::string& text) {
  if (file.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) return error.value() != 0 ? error.value() : EIO;
  }
  return atomicfile::replace(file, text);
}

}  // namespace

config::config(std::filesystem::path folder) : folder_(std::move(folder)) {}

config::config(std::filesystem::path folder, const std::string& base) : config(std::move(folder)) {
  initconfig(base);
}

config::~config() {
  // Nothing may escape a destructor; a change that cannot be written now is lost either way.
  try {
    sync();
  } catch (...) {
  }
}

void config::initconfig(const std::string& base) {
  // A write still under way would land after the file has been read.
  if (writer_) writer_->wait();
  collect();
  filename_ = folder_ / (base + ".ini");
  parray_ = {};
  cfound_ = false;
  dirty_ = false;
  landed_ = submitted_;
  // A save that was killed half-way leaves its complete temporary behind, beside the file it
  // would have replaced (the link's target when the settings file is a link).
  atomicfile::removeleftovers(filename_);
  const std::filesystem::path target = atomicfile::resolved(filename_);
  if (target != filename_) atomicfile::removeleftovers(target);
  if (!readTable(filename_, parray_)) parray_ = {};
  // A mark an editor put before the first line is not part of the first key. Every leading mark
  // goes, so that what the store writes reads back the same.
  while (dropbytemark(parray_[0])) {
  }
}

int config::findconfig(const std::string& key) {
  cfound_ = false;
  for (int i = 0; i < kPairs; ++i) {
    const std::string& stored = parray_[2 * i];
    if (stored.empty()) return i;
    if (sametext(stored, key)) {
      cfound_ = true;
      return i;
    }
  }
  return 0;
}

std::string config::getstring(const std::string& key) {
  const int i = findconfig(key);
  return cfound_ ? parray_[2 * i + 1] : std::string();
}

void config::putconfig(const std::string& key, const std::string& value) {
  // An empty key could never be found again, and a line end would split the pair across lines
  // of the file and shift every later pair.
  if (key.empty() || hasLineEnd(key) || hasLineEnd(value)) return;
  const int i = findconfig(key);
  // With every pair taken by other keys the lookup points at pair 0; overwriting it would lose
  // a setting that is in use, so the new key is dropped instead.
  if (!cfound_ && !parray_[2 * i].empty()) return;
  parray_[2 * i] = key;
  if (sametext(parray_[2 * i + 1], value)) return;
  parray_[2 * i + 1] = value;
  changed();
}

void config::setflushsoon(std::function<void()> flushsoon) {
  flushsoon_ = std::move(flushsoon);
}

void config::changed() {
  dirty_ = true;
  if (!flushsoon_) {
    flush();
  } else if (!scheduled_) {
    scheduled_ = true;
    flushsoon_();
  }
}

bool config::flush() {
  scheduled_ = false;
  if (!dirty_) return true;
  if (filename_.empty()) return false;
  if (!writer_) return writenow();
  handoff();
  return true;
}

bool config::sync() {
  const bool written = flush();
  if (!writer_) return written;
  writer_->wait();
  collect();
  return !pending();
}

bool config::writeinbackground(std::function<void()> wake, settingswriter::writefn write) {
  if (writer_) return true;
  try {
    writer_ =
        std::make_unique<settingswriter>(write ? std::move(write) : writefile, std::move(wake));
  } catch (const std::exception&) {
    return false;  // no thread to be had: the caller's thread writes, as without one
  }
  return true;
}

void config::collect() {
  if (!writer_) return;
  const settingswriter::outcome done = writer_->done();
  rewrites_ += done.writes - collectedwrites_;
  collectedwrites_ = done.writes;
  if (done.generation <= landed_) return;
  if (done.error == 0) {
    landed_ = done.generation;
  } else if (done.generation == submitted_) {
    // The newest snapshot did not land; older ones failing matters not, a newer one replaces them.
    dirty_ = true;
  }
}

std::string config::text() const {
  std::string text;
  size_t size = parray_.size();
  for (const std::string& element : parray_) size += element.size();
  text.reserve(size);
  for (const std::string& element : parray_) {
    text += element;
    text += '\n';
  }
  return text;
}

bool config::writenow() {
  if (writefile(filename_, text()) != 0) return false;
  dirty_ = false;
  ++rewrites_;
  return true;
}

void config::handoff() {
  writer_->submit(filename_, text(), ++submitted_);
  dirty_ = false;
}

void config::putconfig(const std::string& key, int32_t value) {
  putconfig(key, std::to_string(value));
}

bool config::saveconfig() {
  if (filename_.empty()) return false;
  dirty_ = true;
  return sync();
}

bool config::getbool(const std::string& key) {
  return sametext(getstring(key), "true");
}

void config::putbool(const std::string& key, bool value) {
  putconfig(key, std::string(value ? "true" : "false"));
}

int32_t config::getint(const std::string& key) {
  const std::string value = getstring(key);
  return cfound_ ? leadingnumber(value) : -1;
}

int32_t config::getint0(const std::string& key) {
  const std::string value = getstring(key);
  return cfound_ ? leadingnumber(value) : 0;
}

void config::putint(const std::string& key, int32_t value) {
  putconfig(key, value);
}

std::string config::getfont(const std::string& key) {
  std::string value = getstring(key);
  return value.empty() ? std::string(kDefaultFont) : value;
}

void config::getwindowpoz(WindowPoz& window, const std::string& name) {
  const int32_t left = getint(name + "_left");
  if (cfound_) window.left = left;
  const int32_t top = getint(name + "_top");
  if (cfound_) window.top = std::max<int32_t>(top, kTopFloor);
}

void config::putwindowpoz(const WindowPoz& window, const std::string& name) {
  putconfig(name + "_left", static_cast<int32_t>(window.left));
  putconfig(name + "_top", static_cast<int32_t>(window.top));
}

}  // namespace kx90
