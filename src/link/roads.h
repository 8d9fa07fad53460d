// The two roads every frame travels. Outgoing: each frame the program sends
// is written here, once, and its fate (written, or no port took it) told to
// the listeners. Incoming: each good frame the cutter finds, each run of
// bytes it skips, and the dispatcher's verdict on a frame are told to the
// listeners. Listeners hear in the order they subscribed: the link's
// health, then the dispatcher, then the traffic log.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "link/fanout.h"
#include "link/frame.h"

namespace kx90 {

struct sentframe {
  std::span<const uint8_t> bytes;
  bool written = false;  // false: no port took it
  bool poll = false;     // an idle poll, which the traffic view lists only on request
  std::string whynot;    // when not written: why ("no port", "port lost")
};

class outgoing {
 public:
  explicit outgoing(linkwriter& port) : port_(port) {}

  // Writes the frame and tells its fate; true when it was written.
  bool send(std::span<const uint8_t> bytes, bool poll = false) {
    const bool written = port_.write(bytes);
    heard_.tell({bytes, written, poll, written ? std::string() : port_.whynot()});
    return written;
  }

  [[nodiscard]] fanout<sentframe>::subscription listen(fanout<sentframe>::listener l) {
    return heard_.listen(std::move(l));
  }

 private:
  linkwriter& port_;
  fanout<sentframe> heard_;
};

struct arrival {
  enum class kind {
    frame,     // a frame whose checksum is right
    skipped,   // bytes that start no good frame and belong to no frame below
    badsum,    // a frame where one was due whose checksum is wrong; its bytes are skipped
    listed,    // the dispatcher handled the frame and the traffic view lists it
    unlisted,  // the dispatcher handled it and it is not listed
    nocell,    // a display line the panel has no cell for; told after its verdict
    rejected,  // the dispatcher failed on it; the error follows
  };
  kind what = kind::frame;
  const framebuffer* f = nullptr;  // frame, listed, unlisted, nocell, rejected
  std::string skipped;             // skipped: the bytes as hex text
  std::span<const uint8_t> bytes;  // skipped and badsum: the bytes themselves
  uint64_t micros = 0;             // when the last byte was read, in programmicros
  std::string_view error;          // rejected: what the dispatcher failed on

  static arrival of(kind what, const framebuffer& f, uint64_t micros = 0) {
    return {what, &f, {}, {}, micros, {}};
  }
  static arrival skippedbytes(std::string hex, std::span<const uint8_t> bytes = {},
                              uint64_t micros = 0) {
    return {kind::skipped, nullptr, std::move(hex), bytes, micros, {}};
  }
  static arrival badframe(std::span<const uint8_t> bytes, uint64_t micros) {
    return {kind::badsum, nullptr, {}, bytes, micros, {}};
  }
  // The dispatcher's verdict on f.
  static arrival verdict(bool listed, const framebuffer& f, uint64_t micros = 0) {
    return of(listed ? kind::listed : kind::unlisted, f, micros);
  }
};

using incoming = fanout<arrival>;

}  // namespace kx90
