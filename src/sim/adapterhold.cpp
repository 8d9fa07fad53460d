// A USB-serial converter's hold on received bytes.
#include "sim/adapterhold.h"

namespace kx90::sim {

std::vector<uint8_t> adapterhold::expire(uint64_t now) {
  std::vector<uint8_t> out;
  if (period_ == 0) return out;
  // The timer starts on the first call, so its first expiry comes one whole period later.
  if (!started_) {
    started_ = true;
    next_ = now + period_;
  }
  if (now < next_) return out;
  // Expiries with nothing held only keep the timer's phase.
  next_ += (now - next_) / period_ * period_ + period_;
  out.swap(held_);
  return out;
}

std::vector<uint8_t> adapterhold::take(std::span<const uint8_t> bytes, uint64_t now) {
  if (period_ == 0) return {bytes.begin(), bytes.end()};
  std::vector<uint8_t> out = expire(now);
  held_.insert(held_.end(), bytes.begin(), bytes.end());
  const size_t full = held_.size() / kPacketBytes * kPacketBytes;
  if (full > 0) {
    out.insert(out.end(), held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(full));
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(full));
    // A full packet going out restarts the timer, so leftovers wait a whole period from now.
    next_ = now + period_;
  }
  return out;
}

}  // namespace kx90::sim
