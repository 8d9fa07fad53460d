// Request frames, the deferred queue and the poll sequence.
#include "link/q9sr.h"

#include <algorithm>

namespace kx90 {

namespace {

// Keeps only the low byte, so 300 (0x12C) becomes 0x2C.
uint8_t low8(int v) {
  return static_cast<uint8_t>(v & 0xFF);
}

}  // namespace

// Built once on first use and returned as the same frame, so the queue's entries can be matched
// against it by value.
const frame& q9sr::enterdownload() {
  static const frame f = buildframe(command::download, {downloadcode::enter});
  return f;
}

void q9sr::appendsum(frame& f) {
  kx90::appendsum(f);
}

bool q9sr::q9write(const frame& f) {
  return out_.send(f);
}

void q9sr::sendnow(frame f) {
  q9write(f);
}
// Refuses when limit frames already wait, so a press that finds 32 waiting is dropped.
bool q9sr::defer(frame f, size_t limit) {
  if (q9next.size() >= limit) return false;
  q9next.push_back(std::move(f));
  return true;
}

void q9sr::rqconfig(int block, int offset) {
  sendnow(buildframe(command::readmemory, {low8(block), low8(offset)}));
}

void q9sr::rdeeprom(int block, int offset) {
  rqconfig(block, offset);
}

bool q9sr::Wrteeprom(int bank, int address, int value) {
  return q9write(buildframe(command::writememory, {low8(bank), low8(address), low8(value)}));
}

bool q9sr::wrteemu(int bank, int address, int value) {
  return q9write(buildframe(command::writeconfig, {low8(bank), low8(address), low8(value)}));
}

void q9sr::rqversion() {
  sendnow(buildframe(command::revisions, {}));
}
void q9sr::q9restart() {
  sendnow(buildframe(command::download, {downloadcode::restart}));
}
void q9sr::q9reset() {
  sendnow(buildframe(command::download, {downloadcode::reset}));
}

// Pushed without any limit check, so enter-download is never turned away.
void q9sr::q9initdown() {
  q9next.push_back(enterdownload());
}

bool q9sr::downloadwaiting() const {
  return std::find(q9next.begin(), q9next.end(), enterdownload()) != q9next.end();
}

bool q9sr::canceldownload() {
  const auto at = std::find(q9next.begin(), q9next.end(), enterdownload());
  if (at == q9next.end()) return false;
  q9next.erase(at);
  return true;
}
// Remembers whether this key's press was dropped, so that q9kup drops its release as well.
void q9sr::q9kdown(int key) {
  droppedpress_[low8(key)] = !defer(buildframe(command::key, {low8(key), keystate::press}));
}

// A press that went out (or waits) must be followed by its release, or the
// keyboard keeps the key down; the release may use the room kept for it.
void q9sr::q9kup(int key) {
  if (droppedpress_[low8(key)]) {
    droppedpress_[low8(key)] = false;
    return;
  }
  // The release may fill the queue up to 64, so it still fits when presses have taken all 32
  // places.
  defer(buildframe(command::key, {low8(key), keystate::release}), 2 * kMaxDeferred);
}

void q9sr::buildrq(bool suppresspoll) {
  // A waiting frame takes the tick's place instead of the poll, one per tick.
  if (!q9next.empty()) {
    const frame pending = std::move(q9next.front());
    q9next.pop_front();
    q9write(pending);
    return;
  }
  if (suppresspoll) return;
  // The poll counter runs 1 to 10, then 0, then starts again.
  if (++rqcount >= 11) rqcount = 0;
  out_.send(buildframe(command::poll, {low8(rqcount)}), true);
}

}  // namespace kx90
