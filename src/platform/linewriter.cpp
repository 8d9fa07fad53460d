// The ordered queue in front of a serial line.
#include "platform/linewriter.h"

#include <cerrno>

namespace kx90 {

namespace {

bool realerror(long n) {
  return n < 0 && n != -EAGAIN && n != -EWOULDBLOCK;
}

}  // namespace

linewriter::outcome linewriter::write(std::span<const uint8_t> bytes) {
  if (waiting() + bytes.size() > kMostWaiting) return outcome::failed;
  // The common case, an idle line, costs no copy: the bytes go straight on.
  if (waiting() == 0 && !bytes.empty()) {
    const long n = line_(bytes);
    if (realerror(n)) return outcome::failed;
    const size_t taken = n > 0 ? static_cast<size_t>(n) : 0;
    if (taken >= bytes.size()) {
      setblocked(false);
      return outcome::sent;
    }
    bytes = bytes.subspan(taken);
    if (taken == 0) {
      buffer_.assign(bytes.begin(), bytes.end());
      setblocked(true);
      return outcome::waiting;
    }
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  return drain();
}

linewriter::outcome linewriter::drain() {
  while (waiting() > 0) {
    const long n = line_(std::span(buffer_).subspan(head_));
    if (realerror(n)) return outcome::failed;
    if (n <= 0) {
      setblocked(true);
      return outcome::waiting;
    }
    setblocked(false);
    consume(static_cast<size_t>(n));
  }
  return outcome::sent;
}

void linewriter::clear() {
  buffer_.clear();
  head_ = 0;
  blocked_ = false;
}

// The buffer is compacted only once it is empty or mostly taken, so a long
// wait followed by a slow drain moves each byte at most a few times.
void linewriter::consume(size_t n) {
  head_ += n < waiting() ? n : waiting();
  if (head_ == buffer_.size()) {
    buffer_.clear();
    head_ = 0;
  } else if (head_ > buffer_.size() / 2) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
}

void linewriter::setblocked(bool on) {
  if (blocked_ == on) return;
  blocked_ = on;
  if (blockedchanged) blockedchanged(on);
}

}  // namespace kx90
