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

#include "link/fanout.h"
#include "link/frame.h"

namespace kx90 {

struct sentframe {
  std::span<const uint8_t> bytes;
  bool written = false;  // false: no port took it
  bool poll = false;     // an idle poll, which the traffic view lists only on request
};

class outgoing {
 public:
  explicit outgoing(linkwriter& port) : port_(port) {}

  // Writes the frame and tells its fate; true when it was written.
  bool send(std::span<const uint8_t> bytes, bool poll = false) {
    const bool written = port_.write(bytes);
    heard_.tell({bytes, written, poll});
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
    skipped,   // bytes that start no good frame, as hex text
    listed,    // the dispatcher handled the frame and the traffic view lists it
    unlisted,  // the dispatcher handled it and it is not listed
    rejected,  // the dispatcher failed on it; the error follows
  };
  kind what = kind::frame;
  const framebuffer* f = nullptr;  // every kind but skipped
  std::string skipped;

  static arrival of(kind what, const framebuffer& f) { return {what, &f, {}}; }
  static arrival skippedbytes(std::string hex) { return {kind::skipped, nullptr, std::move(hex)}; }
  // The dispatcher's verdict on f.
  static arrival verdict(bool listed, const framebuffer& f) {
    return of(listed ? kind::listed : kind::unlisted, f);
  }
};

using incoming = fanout<arrival>;

}  // namespace kx90
