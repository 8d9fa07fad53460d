// What a screen reader is told about the panel: a LED as a word, and the
// display cells read as the lines the keyboard shows rather than as
// eight-character pieces.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx90 {

// "lit" or "dark".
std::string ledword(bool lit);

// The text without control characters (a carriage return ends some pieces)
// and without the blanks that pad it at either end.
std::string cleanline(std::string_view text);

// One display cell as it sits on the panel.
struct displaycell {
  int left = 0;
  int top = 0;
  bool shown = true;
  std::string text;
};

// One line of the display: its cleaned text and the cells it was read from,
// as indices into the cells given.
struct displayline {
  std::string text;
  std::vector<int> cells;
  bool operator==(const displayline&) const = default;
};

// The shown cells gathered into rows by their top edge, top row first, each
// row's pieces joined from left to right and cleaned.
std::vector<displayline> displaylines(const std::vector<displaycell>& cells);

}  // namespace kx90
