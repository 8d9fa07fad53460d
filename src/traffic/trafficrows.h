// The rows of the traffic view without Qt: compact frame records, newest
// first, each with the time it was sent or read and the way it travelled;
// text and meaning are made only when a row is drawn, copied or saved. Beside
// the frames: frames not sent, what went wrong on the way in, and the port's
// events, each marked as such.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/protocol.h"
#include "link/q9meaning.h"
#include "platform/clock.h"

namespace kx90 {

// Microseconds on a monotonic clock.
using microclock = std::function<uint64_t()>;

// What a row is beside a frame that went its way.
enum class rowmark : uint8_t {
  none,
  notsent,  // a frame no port took; the note says why, "no port" when empty
  error,    // what went wrong on the way in; the note is its whole meaning
  event,    // the port opened, was lost, blocked; the note is the row's text
};

struct rowextra {
  rowmark mark = rowmark::none;
  std::string_view note;
  std::optional<uint64_t> micros;  // when it happened, on the rows' clock; else now

  static rowextra at(std::optional<uint64_t> micros) { return {rowmark::none, {}, micros}; }
  static rowextra notsent(std::string_view why = {}) { return {rowmark::notsent, why, {}}; }
  static rowextra error(std::string_view meaning, std::optional<uint64_t> micros = {}) {
    return {rowmark::error, meaning, micros};
  }
};

class trafficrows {
 public:
  explicit trafficrows(microclock clock = programmicros);

  // Inserts one row at the top: prefix followed by every byte of block.
  void add(std::span<const uint8_t> block, std::string_view prefix = {},
           direction dir = direction::sent, const rowextra& extra = {});
  // Inserts one received row at the top: prefix followed by the frame at the
  // start of buffer, N + 3 bytes with N from its header; a short buffer gives
  // what it holds.
  void addframe(std::span<const uint8_t> buffer, std::string_view prefix,
                const rowextra& extra = {});
  // Inserts a row of words about the port: no bytes, no direction.
  void addevent(std::string_view text, std::optional<uint64_t> micros = {});
  // Removes every row, hands the memory back and starts the times again at 0.
  void clear();

  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }

  // Row 0 is the newest; a row past the end reads as an empty sent row at time 0.
  std::string text(std::size_t row) const;
  // Microseconds from the program's start or the last clear to the listing.
  uint64_t time(std::size_t row) const;
  // Microseconds since the row before (the next older one); the oldest row's own time.
  uint64_t gap(std::size_t row) const;
  direction dir(std::size_t row) const;
  rowmark mark(std::size_t row) const;
  // "Tx" or "Rx", or "Port" for a port's event.
  std::string_view dirtext(std::size_t row) const;
  // The clock at the last clear (or 0): when the times start.
  uint64_t origin() const { return origin_; }
  // The row's bytes as hex pairs between blanks, without prefix.
  std::string hex(std::size_t row) const;
  std::string meaning(std::size_t row) const;
  // Appends "time TAB Tx|Rx TAB hex TAB meaning" and a line end.
  void appendline(std::size_t row, std::string& out) const;

 private:
  static constexpr std::size_t kBytes = kLongestFrame;
  static constexpr uint8_t kNoPrefix = 0;
  static constexpr uint8_t kLong = 255;       // the row is kept apart, in longrows_
  static constexpr uint8_t kReceived = 0x80;  // flag in record::length
  static constexpr uint8_t kMarkShift = 5;    // the row's mark in record::length
  static constexpr uint8_t kMarkMask = 0x60;
  static constexpr uint8_t kLengthMask = 0x1F;

  // 26 bytes a row: the frame itself, its length with the direction flag,
  // which prefix it carries, and the time it was listed in 48 bits (nearly
  // nine years of microseconds; bytes, so that the record needs no padding).
  struct record {
    std::array<uint8_t, kBytes> bytes;
    uint8_t length;
    uint8_t prefix;
    std::array<uint8_t, 6> micros;
  };
  static_assert(sizeof(record) == 26);

  // A row that does not fit a record: a block longer than a frame, or a
  // prefix beyond the ids.
  struct longrow {
    std::string prefix;
    std::vector<uint8_t> bytes;
  };

  uint8_t prefixid(std::string_view prefix);
  // The note of a row, kept apart by its place counted from the oldest row.
  std::string_view noteof(std::size_t row) const;
  void addlong(std::span<const uint8_t> block, std::string_view prefix, record r);
  const record* at(std::size_t row) const;
  std::span<const uint8_t> bytesof(const record& r) const;
  std::string_view prefixof(const record& r) const;

  microclock clock_;
  uint64_t origin_ = 0;  // the clock at the last clear
  std::deque<record> records_;
  std::vector<std::string> prefixes_;  // prefix id k is prefixes_[k - 1]
  std::deque<longrow> longrows_;       // oldest first
  // Notes of the rows that have one, oldest first, by their place from the
  // oldest row; rows are only ever added at the top, so the places stay.
  std::deque<std::pair<std::size_t, std::string>> notes_;
  uint8_t lastid_ = kNoPrefix;
};

}  // namespace kx90
