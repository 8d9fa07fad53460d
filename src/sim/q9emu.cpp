// The keyboard emulator: frame cutting, request handling, display contents
// and the line faults.
#include "sim/q9emu.h"

#include <algorithm>
#include <numeric>

namespace kx90::sim {
namespace {

constexpr uint8_t kReplyClass = 1;
constexpr uint8_t kCyclicClass = 0;
constexpr uint64_t kSplitGapMs = 2;  // so that the pieces of a split reply reach a reader apart

constexpr uint8_t kPoll = 0xB9;
constexpr uint8_t kKey = 0xB8;
constexpr uint8_t kRead = 0xB2;
constexpr uint8_t kWrite = 0xB1;
constexpr uint8_t kConfigWrite = 0xBC;
constexpr uint8_t kRevision = 0xB3;
constexpr uint8_t kFirmware = 0xB0;
constexpr uint8_t kCyclic = 0x11;
constexpr uint8_t kLedReport = 0x0A;

constexpr uint8_t kEnterDownload = 0x00;
constexpr uint8_t kChunk = 0x01;  // also the end frame, when no bytes follow
constexpr uint8_t kRestart = 0x04;
constexpr uint8_t kReset = 0x05;

constexpr std::array<uint8_t, 10> kRevisions = {0x01, 0x02, 0x01, 0x00, 0x03,
                                                0x07, 0x02, 0x01, 0x00, 0x09};

// The checksum is the low eight bits of the byte sum: 01 + 11 + 00 gives the 12 that ends the
// cyclic message.
uint8_t sum(std::span<const uint8_t> bytes) {
  return static_cast<uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

// The display's own short names: a text cell holds seven characters.
const char* shortTitle(int model) {
  // The constructor keeps model_ within 0..4, so the index stays inside these five names.
  static constexpr const char* kShort[] = {"KX90usb", "MQ90usb", "KX-VS", "HBW-VS", "MQ-ZN"};
  return kShort[model];
}

// A byte count in at most five characters: 9999, 9999K, then megabytes.
std::string shortCount(size_t n) {
  // 10240 bytes give "10K", and up to 10239999 still fit as "9999K"; a full kMaxImage of 16 MiB
  // shows as "16M".
  if (n <= 9999) return std::to_string(n);
  if (n / 1024 <= 9999) return std::to_string(n / 1024) + "K";
  return std::to_string(n >> 20) + "M";
}

// Only correct for v below 100; every caller reduces its value modulo 24, 60 or 25 first.
std::string two(uint64_t v) {
  return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

// Hours wrap at 24 and frames are 40 ms each: 3723040 ms is 3723 s plus frame 93076 % 25 = 1,
// giving "01020301".
std::string timecodeAt(uint64_t ms) {
  const uint64_t s = ms / 1000;
  return two(s / 3600 % 24) + two(s / 60 % 60) + two(s % 60) + two(ms / 40 % 25);
}

// Builds the per-byte lookup table for the reflected CRC-32 that firmwareCrc32 computes.
std::array<uint32_t, 256> crcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int b = 0; b < 8; ++b) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

double unit(double p) {
  return std::clamp(p, 0.0, 1.0);
}

}  // namespace

// An out-of-range model falls back to 0, and negative delays are raised to 0.
q9emu::q9emu(int model, Faults faults)
    : model_(model >= 0 && model <= 4 ? model : 0), faults_(faults), rng_(faults.seed) {
  faults_.noise = unit(faults_.noise);
  faults_.drop = unit(faults_.drop);
  faults_.split = unit(faults_.split);
  faults_.corrupt = unit(faults_.corrupt);
  faults_.delayMs = std::max(faults_.delayMs, 0);
  faults_.jitterMs = std::max(faults_.jitterMs, 0);

  // Factory contents: every key runs the macro of its own number, macros are
  // unlocked, and the settings hold small menu choices as a used unit would.
  for (int k = 0; k < kKeys; ++k) keys_[k] = static_cast<uint8_t>(k);
  // blocks_[0..3] hold blocks 0, 2, 3 and 4; block 1 is keys_.
  for (int i = 0; i < kBlockSize; ++i) {
    blocks_[0][i] = static_cast<uint8_t>(i % 4);
    blocks_[1][i] = static_cast<uint8_t>((i * 3 + 1) % 5);
    blocks_[2][i] = static_cast<uint8_t>((i * 5 + 2) % 7);
    blocks_[3][i] = static_cast<uint8_t>(i % 2);
  }
  blocks_[0][16] = 1;
  revisions_ = kRevisions;
  // Sets a time code before the first poll, so line() never shows an empty one.
  timecode_ = timecodeAt(0);
}

bool q9emu::disconnected() const {
  // framesReceived_ counts every frame with a right checksum, including those handle ignores for
  // their class or length.
  return faults_.disconnectAfter >= 0 && framesReceived_ >= faults_.disconnectAfter;
}

void q9emu::receive(std::span<const uint8_t> bytes, uint64_t nowMs) {
  if (disconnected()) return;
  inbuf_.insert(inbuf_.end(), bytes.begin(), bytes.end());
  Frame f;
  while (!disconnected() && nextFrame(f)) handle(f, nowMs);
  if (disconnected()) {
    inbuf_.clear();
    inpos_ = 0;
    return;
  }
  // Only consumed bytes go; an incomplete frame stays at the front for the next call.
  inbuf_.erase(inbuf_.begin(), inbuf_.begin() + static_cast<std::ptrdiff_t>(inpos_));
  inpos_ = 0;
}

// The header alone gives a frame's length, so a stray byte is only found out
// by a wrong checksum; then the search moves on by one byte.
bool q9emu::nextFrame(Frame& f) {
  // The header's low nibble gives 0..15 data bytes, which always fit Frame::data. For 01 B9 00 BA,
  // n is 1, four bytes are needed, and the sum of the first three matches BA.
  while (inbuf_.size() - inpos_ >= 3) {
    const auto rest = std::span<const uint8_t>(inbuf_).subspan(inpos_);
    const size_t n = rest[0] & 0x0F;
    // Waits for the rest of the frame without moving inpos_, so the next call retries from the
    // same byte.
    if (rest.size() < n + 3) return false;
    if (sum(rest.first(n + 2)) != rest[n + 2]) {
      ++inpos_;
      continue;
    }
    f.header = rest[0];
    f.command = rest[1];
    f.n = n;
    std::copy_n(rest.begin() + 2, n, f.data.begin());
    inpos_ += n + 3;
    return true;
  }
  return false;
}

std::vector<std::vector<uint8_t>> q9emu::output(uint64_t nowMs) {
  std::vector<std::vector<uint8_t>> reads;
  // Due times never go backwards in the queue, so the first read not yet due ends the loop.
  while (!queue_.empty() && queue_.front().due <= nowMs) {
    reads.push_back(std::move(queue_.front().bytes));
    queue_.pop_front();
  }
  return reads;
}

// Requests come as class 0 with a fixed number of data bytes; anything else
// is not meant for the keyboard and is passed over.
void q9emu::handle(const Frame& f, uint64_t nowMs) {
  ++framesReceived_;
  // The high nibble is the frame's class.
  if ((f.header >> 4) != 0) return;
  const auto& d = f.data;
  switch (f.command) {
    case kPoll:
      if (f.n == 1) poll(nowMs);
      break;
    case kKey:
      if (f.n == 2) key(d[0], d[1]);
      break;
    case kRead:
      if (f.n == 2) readMemory(d[0], d[1], nowMs);
      break;
    case kWrite:
      // A write to a stuck key is dropped entirely. Bank 1 goes to the key table, bank 2 to block
      // 0, and other banks are ignored.
      if (f.n != 3 || (d[0] == 1 && stuck(d[1]))) break;
      if (d[0] == 1 || d[0] == 2) writeMemory(area(d[0] == 1 ? 1 : 0), d[1], d[2]);
      break;
    case kConfigWrite:
      // Bank b goes to area b + 1, so banks 1..3 reach blocks 2..4.
      if (f.n == 3 && d[0] >= 1 && d[0] <= 3) writeMemory(area(d[0] + 1), d[1], d[2]);
      break;
    case kRevision:
      if (f.n == 0) reply(kReplyClass, kRevision, revisions_, nowMs);
      break;
    case kFirmware:
      firmwareFrame(f, nowMs);
      break;
    default:
      break;
  }
}

void q9emu::poll(uint64_t nowMs) {
  refreshTimecode(nowMs);
  // The LED report comes before any display line. It is also sent on the first poll and after a
  // power-up, because ledsReported_ is empty then.
  if (ledsReported_ != leds_) {
    ledsReported_ = leds_;
    const std::array<uint8_t, 4> data = {kLedReport, leds_[0], leds_[1], leds_[2]};
    reply(kReplyClass, kPoll, data, nowMs);
    return;
  }
  // Like a real display, every line is sent again now and then, so that a
  // panel whose cells were overwritten meanwhile catches up.
  if (!redrawnAt_ || nowMs < *redrawnAt_ || nowMs - *redrawnAt_ >= kRedrawMs) {
    redrawnAt_ = nowMs;
    redraw();
  }
  // Round-robin, so that a line that keeps changing cannot starve the others.
  for (int i = 0; i < lineCount(); ++i) {
    const int n = (nextLine_ + i) % lineCount();
    // With the line number in front, 14 characters make at most 15 data bytes.
    std::string text = line(n).substr(0, kMaxText);  // N must stay below 16
    // A reset entry never equals a string, so after a redraw even blank lines are reported again.
    if (lineReported_[n] == text) continue;
    std::vector<uint8_t> data = {static_cast<uint8_t>(n)};
    data.insert(data.end(), text.begin(), text.end());
    lineReported_[n] = std::move(text);
    nextLine_ = (n + 1) % lineCount();
    reply(kReplyClass, kPoll, data, nowMs);
    return;
  }
  // Counts only polls that had nothing to report. The tenth sends the cyclic message as class 0.
  if (++quietPolls_ < 10) return;
  quietPolls_ = 0;
  const std::array<uint8_t, 1> data = {0x00};
  reply(kCyclicClass, kCyclic, data, nowMs);
}

void q9emu::refreshTimecode(uint64_t nowMs) {
  // Keeps the old code for up to kTimecodeMs. A clock that has gone backwards refreshes it at
  // once.
  if (timecodeAt_ && nowMs >= *timecodeAt_ && nowMs - *timecodeAt_ < kTimecodeMs) return;
  timecodeAt_ = nowMs;
  timecode_ = timecodeAt(nowMs);
}

void q9emu::key(uint8_t k, uint8_t state) {
  if (state != 0) return;  // a release shows nothing
  // Key 13 flips bit 5 of leds_[1].
  if (k < kLedKeys) leds_[k / 8] ^= static_cast<uint8_t>(1u << (k % 8));
  lastKey_ = k;
}

bool q9emu::ledLit(int key) const {
  return key >= 0 && key < kLedKeys && (leds_[key / 8] >> (key % 8) & 1) != 0;
}

// One mapping serves both the const block() and the writable area(): 1 is keys_, 0 and 2..4 are
// blocks_[0], [n-1], and anything else is an empty span.
template <class Self>
auto q9emu::areaOf(Self& self, int n)
    -> std::span<std::conditional_t<std::is_const_v<Self>, const uint8_t, uint8_t>> {
  if (n == 1) return self.keys_;
  if (n == 0) return self.blocks_[0];
  if (n >= 2 && n <= 4) return self.blocks_[n - 1];
  return {};
}

std::span<uint8_t> q9emu::area(int n) {
  return areaOf(*this, n);
}

std::span<const uint8_t> q9emu::block(int n) const {
  return areaOf(*this, n);
}

// data starts zeroed, so bytes past the end read as 00. Offset 60 in a 65-byte block copies five
// bytes and leaves three zeros; an unknown block reads all zeros.
void q9emu::readMemory(uint8_t blk, uint8_t offset, uint64_t nowMs) {
  const auto src = area(blk);
  std::array<uint8_t, 10> data{blk, offset};
  for (size_t i = 0; i < 8; ++i) {
    if (offset + i < src.size()) data[2 + i] = src[offset + i];
  }
  reply(kReplyClass, kRead, data, nowMs);
}

bool q9emu::stuck(int key) const {
  const auto& keys = faults_.stuckKeys;
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void q9emu::writeMemory(std::span<uint8_t> dest, uint8_t address, uint8_t value) {
  // Writes past the end, or into the empty span of an unknown area, change nothing.
  if (address < dest.size()) dest[address] = value;
}

void q9emu::firmwareFrame(const Frame& f, uint64_t nowMs) {
  if (f.n == 0) return;
  static constexpr std::array<uint8_t, 1> kChunkRequest = {kChunk};
  const uint8_t sub = f.data[0];
  // One-byte frames are commands; entering download always discards the previous image.
  if (f.n == 1) {
    if (sub == kEnterDownload) {
      image_.clear();
      complete_ = false;
      downloading_ = true;
      reply(kReplyClass, kFirmware, kChunkRequest, nowMs);
    } else if (sub == kChunk && downloading_) {
      downloading_ = false;
      complete_ = true;
      ++downloads_;
    } else if (sub == kRestart || sub == kReset) {
      powerUp(sub == kReset);
    }
    return;
  }
  // A chunk frame's n runs from 2 to 9: the sub-command plus 1..8 bytes.
  if (sub != kChunk || !downloading_ || f.n > 9) return;  // a chunk carries 1 to 8 bytes
  // Once kMaxImage is reached, take is 0 but the chunk is still answered.
  const size_t room = kMaxImage - image_.size();
  const size_t take = std::min(f.n - 1, room);
  image_.insert(image_.end(), f.data.begin() + 1, f.data.begin() + 1 + take);
  reply(kReplyClass, kFirmware, kChunkRequest, nowMs);
}

void q9emu::powerUp(bool discardPartial) {
  downloading_ = false;
  // A restart keeps even an unfinished image; a reset keeps only a completed one.
  if (discardPartial && !complete_) image_.clear();
  leds_ = {};
  ledsReported_.reset();
  lastKey_.reset();
  redraw();
  nextLine_ = 0;
  quietPolls_ = 0;
}

void q9emu::redraw() {
  for (auto& r : lineReported_) r.reset();
}

std::string q9emu::firmwareLabel() const {
  if (downloading_) return "Loading";
  // Bytes kept without a finished download show as "Partial".
  if (!complete_ && !image_.empty()) return "Partial";
  return "FW";
}

std::string q9emu::firmwareCount() const {
  // "none" appears only before any download, so a freshly entered download shows "0".
  return image_.empty() && !downloading_ ? "none" : shortCount(image_.size());
}

std::string q9emu::line(int n) const {
  const std::string& tc = timecode_;
  if (graphic()) {
    switch (n) {
      case 0:
        return (lastKey_ ? "Key " + std::to_string(*lastKey_) : "No key") + " ";
      case 1:
        return image_.empty() && !downloading_
                   ? shortTitle(model_)
                   : firmwareLabel().substr(0, 4) + " " + firmwareCount();
      case 2:
        return tc;
      default:
        return {};
    }
  }
  switch (n) {
    case 0:
      return shortTitle(model_);
    case 1:
      return "Sim";
    case 2:
      return lastKey_ ? "Key " + std::to_string(*lastKey_) : "No key";
    case 3:
      return "Time";
    case 4:
      return "Code";
    case 5:
      return firmwareLabel();
    case 6:
      return firmwareCount();
    case 8:
      return tc.substr(0, 2) + ":" + tc.substr(2, 2);
    case 9:
      return tc.substr(4, 2) + ":" + tc.substr(6, 2);
    default:
      return {};
  }
}

uint32_t q9emu::firmwareCrc32() const {
  static const auto table = crcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (uint8_t b : image_) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void q9emu::reply(uint8_t cls, uint8_t command, std::span<const uint8_t> data, uint64_t nowMs) {
  // Class in the high nibble and data count in the low one, so data must not exceed 15 bytes.
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(cls << 4 | data.size()), command};
  bytes.insert(bytes.end(), data.begin(), data.end());
  bytes.push_back(sum(bytes));
  ++framesAnswered_;
  send(std::move(bytes), nowMs);
}

// The faults are drawn in a fixed order per reply, so that one seed always
// gives the same line.
void q9emu::send(std::vector<uint8_t> bytes, uint64_t nowMs) {
  // chance(0) draws nothing, so the random sequence for a seed also depends on which faults are
  // enabled.
  if (chance(faults_.drop)) {
    ++repliesDropped_;
    return;
  }
  // Adding 1..255 modulo 256 always changes the checksum.
  if (chance(faults_.corrupt)) bytes.back() = static_cast<uint8_t>(bytes.back() + 1 + below(255));
  if (chance(faults_.noise)) {
    std::vector<uint8_t> noise(1 + below(4));
    for (auto& b : noise) b = static_cast<uint8_t>(below(256));
    bytes.insert(bytes.begin(), noise.begin(), noise.end());
  }
  uint64_t due = nowMs + static_cast<uint64_t>(faults_.delayMs);
  if (faults_.jitterMs > 0) due += below(static_cast<uint32_t>(faults_.jitterMs) + 1);
  due = std::max(due, lastDue_);  // a later reply never overtakes an earlier one

  std::vector<size_t> cuts;
  if (bytes.size() > 1 && chance(faults_.split)) {
    // Distinct cut points taken from 1..size-1 by a partial shuffle.
    std::vector<size_t> points(bytes.size() - 1);
    std::iota(points.begin(), points.end(), 1);
    const size_t want = std::min<size_t>(1 + below(3), points.size());
    for (size_t i = 0; i < want; ++i) {
      // A partial Fisher–Yates shuffle: each step swaps a random remaining point into place i.
      std::swap(points[i], points[i + below(static_cast<uint32_t>(points.size() - i))]);
    }
    cuts.assign(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(want));
    std::sort(cuts.begin(), cuts.end());
  }
  cuts.push_back(bytes.size());
  size_t from = 0;
  for (size_t to : cuts) {
    queue_.push_back({due, std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                                bytes.begin() + static_cast<std::ptrdiff_t>(to))});
    from = to;
    // Each piece is due 2 ms after the one before, and lastDue_ holds the last piece's time, so
    // the next reply cannot come before it.
    lastDue_ = due;
    due += kSplitGapMs;
  }
}

bool q9emu::chance(double p) {
  // rng_ yields 0..2^32-1, so p = 1 is always true and p = 0.25 is true for a quarter of the
  // values.
  return p > 0 && rng_() < p * 4294967296.0;
}

uint32_t q9emu::below(uint32_t n) {
  // n must be at least 1; every caller passes 1 or more.
  return static_cast<uint32_t>(rng_() % n);
}

}  // namespace kx90::sim
