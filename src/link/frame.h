// How frames are held in memory: a byte string while one is built, and the
// link's fixed frame buffer for the last frame received.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kx90 {

using frame = std::vector<uint8_t>;

// Header, command, up to 15 data bytes and the checksum fit in 18 bytes; the
// buffer is a little larger and keeps stale bytes of earlier frames beyond
// the current one.
using framebuffer = std::array<uint8_t, 21>;

inline int framedatalength(uint8_t header) {
  return header & 0x0F;
}
inline int frameclass(uint8_t header) {
  return header >> 4;
}

// Where sent frames go: the serial link. write tells the frame's fate: true
// when it was handed to an open port, false when no port could take it.
class linkwriter {
 public:
  virtual ~linkwriter() = default;
  virtual bool write(std::span<const uint8_t> bytes) = 0;
  // Why the last write that returned false was not sent, in a few words.
  virtual std::string whynot() const { return "no port"; }
};

}  // namespace kx90
