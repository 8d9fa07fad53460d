// The firmware download's sequence: "Enable", "File", "Start", the chunks the
// keyboard asks for, the end frame, "Restart" and "Reset".
#include "prefs/firmware.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <istream>
#include <memory>
#include <streambuf>

namespace kx90 {

namespace {

constexpr uint8_t kDownload = 0xB0;
constexpr uint8_t kData = 0x01;  // chunk frames and the end frame

// A read stream over an open file descriptor, which it closes.
class fdbuf : public std::streambuf {
 public:
  explicit fdbuf(int fd) : fd_(fd) {}
  ~fdbuf() override { ::close(fd_); }
  fdbuf(const fdbuf&) = delete;
  fdbuf& operator=(const fdbuf&) = delete;

 protected:
  int_type underflow() override {
    ssize_t n;
    do {
      n = ::read(fd_, buffer_, sizeof buffer_);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + n);
    return traits_type::to_int_type(buffer_[0]);
  }

 private:
  int fd_;
  char buffer_[65536];
};

class fdstream : public std::istream {
 public:
  explicit fdstream(int fd) : std::istream(nullptr), buf_(fd) { rdbuf(&buf_); }

 private:
  fdbuf buf_;
};

}  // namespace

std::optional<std::filesystem::path> cbsr::openbinfile(filedialogs& dialogs) {
  return dialogs.openfile({.title = "Select a Bin file",
                           .folder = dialogs.documents(),
                           .proposedname = "",
                           .typetitle = "binary",
                           .extension = "bin"});
}

firmwaredownload::firmwaredownload(q9sr& sr, messageboxes& boxes, filedialogs& dialogs,
                                   std::function<bool()> serialopen)
    : sr_(sr), boxes_(boxes), dialogs_(dialogs), serialopen_(std::move(serialopen)) {}

bool firmwaredownload::kenabsw_Action() {
  if (!serialopen_ || !serialopen_()) {
    boxes_.alert("Serial Not Open");
    return false;
  }
  controls_.kfile = true;
  controls_.KReset = true;
  controls_.krestart = true;
  controls_.kenabsw = false;
  sr_.q9initdown();  // goes out on the next idle tick, after any bulk transfer
  controls_.lfinished = false;
  return true;
}

void firmwaredownload::kfile_Action() {
  if (sr_.visibleview()) controls_.Desc.clear();
  f_ = cbsr::openbinfile(dialogs_);
  controls_.pbarvalue = 0;
  if (!f_) return;
  if (!openstream(*f_)) {
    refuse(*f_);
    return;
  }
  controls_.Desc.push_back(f_->string());
  controls_.Desc.push_back(f_->filename().string());
  controls_.pbarmaximum = barvalue(length_);
  controls_.kfile = false;
  controls_.KReset = true;
  controls_.kstart = true;
}

// Only a regular file has an end to reach: a device or a pipe could be read
// for ever. The descriptor is opened without blocking, so a pipe without a
// writer cannot hang the program before it is turned away.
bool firmwaredownload::openstream(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    ::close(fd);
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  sr_.stream = std::make_unique<fdstream>(fd);
  streampath_ = path;
  length_ = static_cast<uint64_t>(st.st_size);
  sent_ = 0;
  barshift_ = 0;
  while ((length_ >> barshift_) > static_cast<uint64_t>(INT_MAX)) ++barshift_;
  return true;
}

// A file that cannot be sent replaces the one chosen before it: nothing of
// the earlier file may go out any more.
void firmwaredownload::refuse(const std::filesystem::path& path) {
  sr_.stream.reset();
  length_ = sent_ = 0;
  controls_.Desc.clear();
  controls_.kstart = false;
  boxes_.alert("The firmware file \"" + path.string() + "\" cannot be read.");
}

void firmwaredownload::kstart_Action() {
  controls_.pbarvisible = true;
  controls_.krestart = false;
  controls_.kstart = false;
  rxdatarq();
}

// The file is sent as long as it was when chosen; one that has since grown
// still ends where it ended then.
void firmwaredownload::rxdatarq() {
  if (!sr_.stream) return;  // no firmware file: nothing to send
  if (sent_ >= length_) {
    Downdone();
    return;
  }
  const auto k = static_cast<int>(std::min<uint64_t>(kChunk, length_ - sent_));
  frame chunk = {static_cast<uint8_t>(k + 1), kDownload, kData};
  chunk.resize(3 + k);
  sr_.stream->read(reinterpret_cast<char*>(chunk.data() + 3), k);
  if (sr_.stream->gcount() != k) {
    stopshort();
    return;
  }
  sent_ += static_cast<uint64_t>(k);
  q9sr::appendsum(chunk);
  sr_.q9write(chunk);
  controls_.pbarvalue = barvalue(sent_);
}

// The file shrank or could not be read on: an end frame now would tell the
// keyboard that a truncated image is complete, so none is sent.
void firmwaredownload::stopshort() {
  sr_.stream.reset();
  length_ = sent_ = 0;
  controls_.pbarvisible = false;
  controls_.kfile = true;
  controls_.KReset = true;
  boxes_.alert("The firmware file \"" + streampath_.string() +
               "\" could not be read to its end; the download was stopped.");
}

void firmwaredownload::Downdone() {
  controls_.kfile = false;
  controls_.KReset = true;
  controls_.krestart = true;
  controls_.kstart = false;
  frame end = {1, kDownload, kData};
  q9sr::appendsum(end);
  sr_.q9write(end);
  controls_.pbarvisible = false;
  controls_.lfinished = true;
}

void firmwaredownload::krestart_Action() {
  controls_.kenabsw = true;
  controls_.kfile = false;
  controls_.KReset = false;
  controls_.krestart = false;
  controls_.pbarvisible = false;
  sr_.q9restart();
}

void firmwaredownload::KReset_Action() {
  controls_.kenabsw = true;
  sr_.q9reset();
}

}  // namespace kx90
