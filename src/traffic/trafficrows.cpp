// Traffic rows: frames kept as bytes with their times, formatted on demand.
#include "traffic/trafficrows.h"

#include <algorithm>
#include <cstring>

#include "link/frame.h"
#include "text/cbsr.h"
#include "traffic/traffictext.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kx90 {

namespace {

// Keeps the low six bytes, least significant first; bits above 48 are dropped, so a stored time
// wraps after 2^48 microseconds.
void storemicros(std::array<uint8_t, 6>& to, uint64_t micros) {
  for (std::size_t i = 0; i < to.size(); ++i) to[i] = static_cast<uint8_t>(micros >> (8 * i));
}

uint64_t loadmicros(const std::array<uint8_t, 6>& from) {
  uint64_t micros = 0;
  // Reads from the most significant byte down, so each shift lifts the bytes already read; this
  // undoes storemicros.
  for (std::size_t i = from.size(); i-- > 0;) micros = micros << 8 | from[i];
  return micros;
}

// The 48 bits a record keeps; the origin is cut to them so that it compares with stored times.
constexpr uint64_t kMicrosMask = (uint64_t{1} << 48) - 1;

std::string rowtext(std::string_view prefix, std::span<const uint8_t> bytes) {
  std::string text;
  text.reserve(prefix.size() + 3 * bytes.size());
  text += prefix;
  cbsr::appendhex(text, bytes);
  return text;
}

}  // namespace

trafficrows::trafficrows(microclock clock) : clock_(std::move(clock)) {}

void trafficrows::add(std::span<const uint8_t> block, std::string_view prefix, direction dir,
                      const rowextra& extra) {
  record r{};
  // A time given in extra is kept in place of the clock's now.
  storemicros(r.micros, extra.micros ? *extra.micros : clock_());
  // The length byte packs the direction in bit 7, the mark in bits 5 and 6, and the size in bits 0
  // to 4: a received error row of 7 bytes is 0x80 | 2 << 5 | 7 = 0xC7.
  r.length = dir == direction::received ? kReceived : 0;
  r.length |= static_cast<uint8_t>(static_cast<uint8_t>(extra.mark) << kMarkShift);
  // The note's key is the row's place from the oldest, taken before the push; places only grow, so
  // notes_ stays sorted for noteof's binary search.
  if (!extra.note.empty()) notes_.emplace_back(records_.size(), extra.note);
  // Blocks over kBytes go long without asking for a prefix id, so they use none up.
  const uint8_t id = block.size() <= kBytes ? prefixid(prefix) : kLong;
  if (id == kLong) return addlong(block, prefix, r);
  std::copy(block.begin(), block.end(), r.bytes.begin());
  r.length |= static_cast<uint8_t>(block.size());
  r.prefix = id;
  // Pushing at the front makes the new row row 0 and moves every other row down one.
  records_.push_front(r);
}

void trafficrows::addframe(std::span<const uint8_t> buffer, std::string_view prefix,
                           const rowextra& extra) {
  // The length is N + 3 with N from the header byte; an empty buffer gives an empty row, and min
  // cuts a short buffer: N = 4 on a 5-byte buffer lists 5 bytes.
  const std::size_t length =
      buffer.empty() ? 0 : static_cast<std::size_t>(framedatalength(buffer[0])) + 3;
  add(buffer.first(std::min(length, buffer.size())), prefix, direction::received, extra);
}

void trafficrows::addevent(std::string_view text, std::optional<uint64_t> micros) {
  add({}, {}, direction::sent, {rowmark::event, text, micros});
}

std::string_view trafficrows::noteof(std::size_t row) const {
  if (row >= records_.size()) return {};
  // Rows count from the newest and notes from the oldest: with 10 rows, row 0 is place 9.
  const std::size_t place = records_.size() - 1 - row;
  const auto found =
      std::lower_bound(notes_.begin(), notes_.end(), place,
                       [](const auto& note, std::size_t p) { return note.first < p; });
  return found != notes_.end() && found->first == place ? std::string_view(found->second)
                                                        : std::string_view();
}

// A long row keeps the index of its bytes in place of frame bytes.
void trafficrows::addlong(std::span<const uint8_t> block, std::string_view prefix, record r) {
  // The record's 18 frame bytes (26 less the 8 others) hold the 8-byte index into longrows_.
  const uint64_t index = longrows_.size();
  std::memcpy(r.bytes.data(), &index, sizeof index);
  // The size bits stay 0 while direction and mark remain; bytesof and prefixof check for kLong
  // before reading the size.
  r.prefix = kLong;
  longrows_.push_back({std::string(prefix), std::vector<uint8_t>(block.begin(), block.end())});
  records_.push_front(r);
}

// The id of a prefix, made on first use; kLong once the ids run out.
uint8_t trafficrows::prefixid(std::string_view prefix) {
  if (prefix.empty()) return kNoPrefix;
  // A run of rows with the same prefix skips the search.
  if (lastid_ != kNoPrefix && prefixes_[lastid_ - 1] == prefix) return lastid_;
  const auto found = std::find(prefixes_.begin(), prefixes_.end(), prefix);
  if (found != prefixes_.end())
    return lastid_ = static_cast<uint8_t>(found - prefixes_.begin() + 1);
  // Ids run from 1 to 254, with 0 for no prefix and 255 for kLong; a new prefix past them makes a
  // long row.
  if (prefixes_.size() >= kLong - 1) return kLong;
  prefixes_.emplace_back(prefix);
  return lastid_ = static_cast<uint8_t>(prefixes_.size());
}

const trafficrows::record* trafficrows::at(std::size_t row) const {
  return row < records_.size() ? &records_[row] : nullptr;
}

std::span<const uint8_t> trafficrows::bytesof(const record& r) const {
  if (r.prefix == kLong) {
    uint64_t index = 0;
    std::memcpy(&index, r.bytes.data(), sizeof index);
    return index < longrows_.size() ? std::span<const uint8_t>(longrows_[index].bytes)
                                    : std::span<const uint8_t>();
  }
  // The size field could hold up to 31; min keeps the span within the record's bytes.
  return std::span(r.bytes).first(std::min<std::size_t>(r.length & kLengthMask, kBytes));
}

std::string_view trafficrows::prefixof(const record& r) const {
  if (r.prefix == kLong) {
    uint64_t index = 0;
    std::memcpy(&index, r.bytes.data(), sizeof index);
    return index < longrows_.size() ? std::string_view(longrows_[index].prefix)
                                    : std::string_view();
  }
  if (r.prefix == kNoPrefix || r.prefix > prefixes_.size()) return {};
  return prefixes_[r.prefix - 1];
}

std::string trafficrows::text(std::size_t row) const {
  const record* r = at(row);
  if (!r) return {};
  if (mark(row) == rowmark::event) return std::string(noteof(row));
  return rowtext(prefixof(*r), bytesof(*r));
}

uint64_t trafficrows::time(std::size_t row) const {
  const record* r = at(row);
  if (!r) return 0;
  const uint64_t micros = loadmicros(r->micros);
  // A time given through extra that is before the origin reads as 0 rather than wrapping.
  return micros > origin_ ? micros - origin_ : 0;
}

uint64_t trafficrows::gap(std::size_t row) const {
  const uint64_t own = time(row);
  // The oldest row has no row before it, so its gap is its own time.
  if (row + 1 >= records_.size()) return own;
  const uint64_t before = time(row + 1);
  return own > before ? own - before : 0;
}

direction trafficrows::dir(std::size_t row) const {
  const record* r = at(row);
  return r && (r->length & kReceived) ? direction::received : direction::sent;
}

rowmark trafficrows::mark(std::size_t row) const {
  const record* r = at(row);
  return r ? static_cast<rowmark>((r->length & kMarkMask) >> kMarkShift) : rowmark::none;
}

std::string_view trafficrows::dirtext(std::size_t row) const {
  if (mark(row) == rowmark::event) return "Port";
  return dir(row) == direction::received ? "Rx" : "Tx";
}

std::string trafficrows::hex(std::size_t row) const {
  std::string text =
      rowtext({}, row < records_.size() ? bytesof(records_[row]) : std::span<const uint8_t>());
  if (!text.empty()) text.pop_back();
  return text;
}

std::string trafficrows::meaning(std::size_t row) const {
  const record* r = at(row);
  switch (mark(row)) {
    case rowmark::error:
    case rowmark::event:
      return std::string(noteof(row));
    case rowmark::notsent:
      // mark gives notsent only for a row that exists, so r is not null here.
      return notsentmeaning(q9meaning(bytesof(*r), dir(row)), noteof(row));
    case rowmark::none:
      break;
  }
  return q9meaning(r ? bytesof(*r) : std::span<const uint8_t>(), dir(row));
}

void trafficrows::appendline(std::size_t row, std::string& out) const {
  out += secondstext(time(row));
  out += '\t';
  out += dirtext(row);
  out += '\t';
  out += hex(row);
  out += '\t';
  out += meaning(row);
  out += '\n';
}

void trafficrows::clear() {
  // Swapping with empty containers releases their storage at once, which clear() on a deque need
  // not do.
  std::deque<record>().swap(records_);
  std::deque<longrow>().swap(longrows_);
  std::deque<std::pair<std::size_t, std::string>>().swap(notes_);
  std::vector<std::string>().swap(prefixes_);
  lastid_ = kNoPrefix;
  // Times after a clear count from here; the origin is masked to match the 48 stored bits.
  origin_ = clock_() & kMicrosMask;
#ifdef __GLIBC__
  // The records lie in many small blocks that the allocator would otherwise keep.
  malloc_trim(0);
#endif
}

}  // namespace kx90
