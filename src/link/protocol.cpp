// The frame builder.
#include "link/protocol.h"

#include <algorithm>

namespace kx90 {

void appendsum(frame& f) {
  f.push_back(checksum(f));
}

frame buildframe(uint8_t code, std::span<const uint8_t> data) {
  const auto n = std::min(data.size(), static_cast<std::size_t>(kMaxData));
  frame f;
  f.reserve(n + 3);
  // Class 0 shifted up leaves the header equal to the data count n.
  f.push_back(static_cast<uint8_t>((classcode::request << 4) | n));
  f.push_back(code);
  f.insert(f.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
  // The checksum covers every byte before it, so it goes last: 00 B9 gets B9.
  appendsum(f);
  return f;
}

}  // namespace kx90
