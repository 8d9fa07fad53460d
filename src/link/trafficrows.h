// The rows of the traffic view without Qt: compact frame records, newest
// first, whose text is made only when a row is drawn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kx90 {

class trafficrows {
 public:
  // Inserts one row at the top: prefix followed by every byte of block.
  void add(std::span<const uint8_t> block, std::string_view prefix = {});
  // Inserts one row at the top: prefix followed by the frame at the start of
  // buffer, N + 3 bytes with N from its header; a short buffer gives what it holds.
  void addframe(std::span<const uint8_t> buffer, std::string_view prefix);
  // Removes every row and hands the memory back.
  void clear();

  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  // Row 0 is the newest; a row past the end reads as empty text.
  std::string text(std::size_t row) const;

 private:
  static constexpr std::size_t kBytes = 18;  // the longest frame
  static constexpr uint8_t kNoPrefix = 0;
  static constexpr uint8_t kFinished = 255;  // the row is kept as text

  // 20 bytes a row: the frame itself, its length and which prefix it carries.
  struct record {
    std::array<uint8_t, kBytes> bytes;
    uint8_t length;
    uint8_t prefix;
  };
  static_assert(sizeof(record) == 20);

  uint8_t prefixid(std::string_view prefix);
  void addtext(std::string text);

  std::deque<record> records_;
  std::vector<std::string> prefixes_;  // prefix id k is prefixes_[k - 1]
  std::deque<std::string> texts_;      // rows kept as text, oldest first
  uint8_t lastid_ = kNoPrefix;
};

}  // namespace kx90
