// The UTF-8 byte-order mark that some editors put before the first line of a
// text file; the program's text files never carry one.
#pragma once

#include <string>
#include <string_view>

namespace kx90 {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Removes one mark from the start of a file's first line; true when there was one.
inline bool dropbytemark(std::string& firstline) {
  if (!firstline.starts_with(kByteOrderMark)) return false;
  firstline.erase(0, kByteOrderMark.size());
  return true;
}

}  // namespace kx90
