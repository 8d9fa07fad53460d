// The protocol module: builds every request frame with its checksum, sends it
// now or through the deferred queue, and holds the state that the
// dispatcher, the panel, the setup window and the firmware download share.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <deque>

#include "link/protocol.h"
#include "link/roads.h"

namespace kx90 {

class q9sr {
 public:
  static constexpr int kBlockSize = 65;
  using configblock = std::array<uint8_t, kBlockSize>;

  explicit q9sr(linkwriter& link) : out_(link) {}

  // Where every frame this module sends goes out, and is heard.
  outgoing& road() { return out_; }

  static void appendsum(frame& f);
  // The enter-download frame, as the deferred queue sends it.
  static const frame& enterdownload();

  // Sends f at once; false when no port took it.
  bool q9write(const frame& f);

  // Requests sent at once. Arguments wider than a byte lose their upper bits.
  void rqconfig(int block, int offset);
  void rdeeprom(int block, int offset);
  // The writes say whether a port took them.
  bool Wrteeprom(int bank, int address, int value);
  bool wrteemu(int bank, int address, int value);
  void rqversion();
  void q9restart();
  void q9reset();

  // Requests left for the idle ticks, one a tick, in the order they came.
  // A quick click's press and release both reach the keyboard this way.
  // The enter-download frame is never dropped for want of room.
  void q9initdown();
  bool downloadwaiting() const;
  // Takes a waiting enter-download frame back out; true when one waited.
  bool canceldownload();
  void q9kdown(int key);
  void q9kup(int key);

  // One idle tick: the oldest deferred frame if any, else a poll unless suppressed.
  void buildrq(bool suppresspoll);

  // At most this many frames wait; beyond it a new one is dropped, except
  // the release of a key whose press is on its way.
  static constexpr size_t kMaxDeferred = 32;

  // Module state shared for the whole run.
  std::deque<frame> q9next;
  int32_t rqcount = 0;
  bool showcyclic = false;
  std::array<uint8_t, 4> leddata{};
  configblock uconfig{};
  configblock aconfig{};
  configblock bconfig{};
  configblock usbconfig{};
  bool goodconfig = false;

 private:
  void sendnow(frame f);
  bool defer(frame f, size_t limit = kMaxDeferred);

  outgoing out_;
  // Keys whose press was dropped: their release is dropped too.
  std::bitset<256> droppedpress_;
};

}  // namespace kx90
