// Words and lines for a screen reader.
#include "text/readable.h"

#include <algorithm>

namespace kx90 {

std::string ledword(bool lit) {
  return lit ? "lit" : "dark";
}

std::string cleanline(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The cast to unsigned keeps UTF-8 bytes (0x80 and up); only bytes below 0x20 and DEL are
    // dropped.
    if (byte >= 0x20 && byte != 0x7F) out.push_back(c);
  }
  const auto first = out.find_first_not_of(' ');
  // Empty text or text of blanks alone comes back empty.
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::vector<displayline> displaylines(const std::vector<displaycell>& cells) {
  std::vector<int> order;
  for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
    if (cells[i].shown) order.push_back(i);
  }
  // The stable sort keeps the given order for cells with the same top and left.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const displaycell& x = cells[a];
    const displaycell& y = cells[b];
    return x.top != y.top ? x.top < y.top : x.left < y.left;
  });
  std::vector<displayline> lines;
  std::string row;
  std::vector<int> members;
  for (std::size_t k = 0; k < order.size(); ++k) {
    row += cells[order[k]].text;
    members.push_back(order[k]);
    // A line ends where the next sorted cell's top differs, so cells join only on an exact top
    // match: tops 10, 10, 30 make two lines, the first from two cells.
    if (k + 1 == order.size() || cells[order[k + 1]].top != cells[order[k]].top) {
      lines.push_back({cleanline(row), std::move(members)});
      // members is cleared after the move so the next line starts from an empty vector.
      row.clear();
      members.clear();
    }
  }
  return lines;
}

}  // namespace kx90
