// What a USB-serial converter does to the bytes it passes to the computer:
// it gathers them from the line and sends them on in one packet once 62 have
// come or its latency timer expires. The timer runs on its own and starts
// again whenever a packet goes out (a packet of only status goes out on
// every expiry that finds nothing), so a byte waits up to one period.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kx90::sim {

class adapterhold {
 public:
  static constexpr size_t kPacketBytes = 62;

  // period: the latency timer, in the caller's unit of time; 0 holds nothing.
  explicit adapterhold(uint64_t period) : period_(period) {}

  // Bytes from the line at time now: returns what the computer gets at once,
  // first whatever earlier expiries released, then every full packet.
  std::vector<uint8_t> take(std::span<const uint8_t> bytes, uint64_t now);
  // What expiries up to now release.
  std::vector<uint8_t> expire(uint64_t now);
  // When held bytes go on at the latest; meaningless while nothing is held.
  uint64_t due() const { return next_; }
  size_t held() const { return held_.size(); }

 private:
  uint64_t period_;
  uint64_t next_ = 0;  // the timer's next expiry
  bool started_ = false;
  std::vector<uint8_t> held_;
};

}  // namespace kx90::sim
