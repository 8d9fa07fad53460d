// Traffic rows: frames kept as bytes, formatted as hex text on demand.
#include "link/trafficrows.h"

#include <algorithm>
#include <cstring>

#include "keys/cbsr.h"
#include "link/frame.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kx90 {

namespace {

// Each byte as two hex digits and a blank.
void appendhex(std::string& text, std::span<const uint8_t> bytes) {
  for (uint8_t b : bytes) {
    text += cbsr::byte2hex(b);
    text += ' ';
  }
}

std::string rowtext(std::string_view prefix, std::span<const uint8_t> bytes) {
  std::string text;
  text.reserve(prefix.size() + 3 * bytes.size());
  text += prefix;
  appendhex(text, bytes);
  return text;
}

}  // namespace

void trafficrows::add(std::span<const uint8_t> block, std::string_view prefix) {
  const uint8_t id = block.size() <= kBytes ? prefixid(prefix) : kFinished;
  if (id == kFinished) {
    addtext(rowtext(prefix, block));
    return;
  }
  record r{};
  std::copy(block.begin(), block.end(), r.bytes.begin());
  r.length = static_cast<uint8_t>(block.size());
  r.prefix = id;
  records_.push_front(r);
}

void trafficrows::addframe(std::span<const uint8_t> buffer, std::string_view prefix) {
  if (buffer.empty()) return add(buffer, prefix);
  const std::size_t length = static_cast<std::size_t>(framedatalength(buffer[0])) + 3;
  add(buffer.first(std::min(length, buffer.size())), prefix);
}

// A finished row keeps the index of its text in place of frame bytes.
void trafficrows::addtext(std::string text) {
  record r{};
  const uint64_t index = texts_.size();
  std::memcpy(r.bytes.data(), &index, sizeof index);
  r.prefix = kFinished;
  texts_.push_back(std::move(text));
  records_.push_front(r);
}

// The id of a prefix, made on first use; kFinished once the ids run out.
uint8_t trafficrows::prefixid(std::string_view prefix) {
  if (prefix.empty()) return kNoPrefix;
  if (lastid_ != kNoPrefix && prefixes_[lastid_ - 1] == prefix) return lastid_;
  const auto found = std::find(prefixes_.begin(), prefixes_.end(), prefix);
  if (found != prefixes_.end())
    return lastid_ = static_cast<uint8_t>(found - prefixes_.begin() + 1);
  if (prefixes_.size() >= kFinished - 1) return kFinished;
  prefixes_.emplace_back(prefix);
  return lastid_ = static_cast<uint8_t>(prefixes_.size());
}

std::string trafficrows::text(std::size_t row) const {
  if (row >= records_.size()) return {};
  const record& r = records_[row];
  if (r.prefix == kFinished) {
    uint64_t index = 0;
    std::memcpy(&index, r.bytes.data(), sizeof index);
    return index < texts_.size() ? texts_[index] : std::string();
  }
  const std::string_view prefix =
      r.prefix == kNoPrefix ? std::string_view() : prefixes_[r.prefix - 1];
  return rowtext(prefix, std::span(r.bytes).first(std::min<std::size_t>(r.length, kBytes)));
}

void trafficrows::clear() {
  std::deque<record>().swap(records_);
  std::deque<std::string>().swap(texts_);
  std::vector<std::string>().swap(prefixes_);
  lastid_ = kNoPrefix;
#ifdef __GLIBC__
  // The records lie in many small blocks that the allocator would otherwise keep.
  malloc_trim(0);
#endif
}

}  // namespace kx90
