// Request frames, the checksum, the deferred queue and the poll sequence.
#include "link/q9sr.h"

#include <algorithm>

namespace kx90 {

namespace {

uint8_t low8(int v) {
  return static_cast<uint8_t>(v & 0xFF);
}

// Every frame the program sends is of class 0, so its header is its length.
frame build(uint8_t code, std::initializer_list<uint8_t> data) {
  frame f;
  f.reserve(data.size() + 3);
  f.push_back(static_cast<uint8_t>(data.size()));
  f.push_back(code);
  f.insert(f.end(), data);
  q9sr::appendsum(f);
  return f;
}

}  // namespace

const frame& q9sr::enterdownload() {
  static const frame f = build(command::download, {0x00});
  return f;
}

void q9sr::appendsum(frame& f) {
  uint8_t sum = 0;
  for (uint8_t b : f) sum = static_cast<uint8_t>(sum + b);
  f.push_back(sum);
}

bool q9sr::q9write(const frame& f) {
  return out_.send(f);
}

void q9sr::sendnow(frame f) {
  q9write(f);
}
bool q9sr::defer(frame f, size_t limit) {
  if (q9next.size() >= limit) return false;
  q9next.push_back(std::move(f));
  return true;
}

void q9sr::rqconfig(int block, int offset) {
  sendnow(build(command::readmemory, {low8(block), low8(offset)}));
}

void q9sr::rdeeprom(int block, int offset) {
  rqconfig(block, offset);
}

void q9sr::Wrteeprom(int bank, int address, int value) {
  sendnow(build(command::writememory, {low8(bank), low8(address), low8(value)}));
}

void q9sr::wrteemu(int bank, int address, int value) {
  sendnow(build(command::writeconfig, {low8(bank), low8(address), low8(value)}));
}

void q9sr::rqversion() {
  sendnow(build(command::revisions, {}));
}
void q9sr::q9restart() {
  sendnow(build(command::download, {0x04}));
}
void q9sr::q9reset() {
  sendnow(build(command::download, {0x05}));
}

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
void q9sr::q9kdown(int key) {
  droppedpress_[low8(key)] = !defer(build(command::key, {low8(key), 0x00}));
}

// A press that went out (or waits) must be followed by its release, or the
// keyboard keeps the key down; the release may use the room kept for it.
void q9sr::q9kup(int key) {
  if (droppedpress_[low8(key)]) {
    droppedpress_[low8(key)] = false;
    return;
  }
  defer(build(command::key, {low8(key), 0x01}), 2 * kMaxDeferred);
}

void q9sr::buildrq(bool suppresspoll) {
  if (!q9next.empty()) {
    const frame pending = std::move(q9next.front());
    q9next.pop_front();
    q9write(pending);
    return;
  }
  if (suppresspoll) return;
  if (++rqcount >= 11) rqcount = 0;
  out_.send(build(command::poll, {low8(rqcount)}), true);
}

}  // namespace kx90
