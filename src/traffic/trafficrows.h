// The rows of the traffic view without Qt: compact frame records, newest
// first, each with the time it was listed and the way it travelled; text and
// meaning are made only when a row is drawn, copied or saved.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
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

class trafficrows {
 public:
  explicit trafficrows(microclock clock = programmicros);

  // Inserts one row at the top: prefix followed by every byte of block.
  void add(std::span<const uint8_t> block, std::string_view prefix = {},
           direction dir = direction::sent);
  // Inserts one received row at the top: prefix followed by the frame at the
  // start of buffer, N + 3 bytes with N from its header; a short buffer gives
  // what it holds.
  void addframe(std::span<const uint8_t> buffer, std::string_view prefix);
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
  void addlong(std::span<const uint8_t> block, std::string_view prefix, record r);
  const record* at(std::size_t row) const;
  std::span<const uint8_t> bytesof(const record& r) const;
  std::string_view prefixof(const record& r) const;

  microclock clock_;
  uint64_t origin_ = 0;  // the clock at the last clear
  std::deque<record> records_;
  std::vector<std::string> prefixes_;  // prefix id k is prefixes_[k - 1]
  std::deque<longrow> longrows_;       // oldest first
  uint8_t lastid_ = kNoPrefix;
};

}  // namespace kx90
