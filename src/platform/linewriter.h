// Bytes on their way to a serial line that may refuse them for a while: kept
// in order behind one another and handed to the line as it takes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kx90 {

class linewriter {
 public:
  // Hands bytes to the line: how many it took (0 or more), or a negated
  // errno. EAGAIN and EWOULDBLOCK mean "not now"; any other error is real.
  using sink = std::function<long(std::span<const uint8_t>)>;
  enum class outcome { sent, waiting, failed };

  // A line that takes nothing for hours is given up rather than let the
  // waiting bytes grow without end: polls alone add 80 bytes a second.
  static constexpr size_t kMostWaiting = size_t{1} << 20;

  explicit linewriter(sink line) : line_(std::move(line)) {}

  // Queues bytes behind any that still wait, then gives the line what it takes.
  outcome write(std::span<const uint8_t> bytes);
  // Gives the line what it takes of the waiting bytes.
  outcome drain();
  // Forgets the waiting bytes, as when the port closes.
  void clear();

  size_t waiting() const { return buffer_.size() - head_; }
  // The line refused bytes at the last try and has taken none since.
  bool blocked() const { return blocked_; }

  // Raised when blocked() changes.
  std::function<void(bool)> blockedchanged;

 private:
  void setblocked(bool on);
  void consume(size_t n);

  sink line_;
  std::vector<uint8_t> buffer_;
  size_t head_ = 0;  // first byte not yet taken by the line
  bool blocked_ = false;
};

}  // namespace kx90
