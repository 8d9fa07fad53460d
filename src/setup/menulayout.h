// The menu selector's arithmetic without a drawing surface: taking a menu definition line
// apart, the grid of choice cells, the hit test of a click, and how a cell label is placed
// and broken into lines.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kx90::menulayout {

// Margin between frame and cells, and the gaps between cells across and down.
constexpr int32_t lrsp = 6;
constexpr int32_t xsp = 12;
constexpr int32_t ysp = 12;

// Appends the choices of text: split at tabs, each choice before a tab trimmed of blanks,
// the remainder after the tab trimmed before the next one is taken; a remainder without a
// tab is the last choice, unchanged.
void Addstr(std::vector<std::string>& choices, std::string text);

// One menu definition line taken apart: offset, title, the reserved number, the choices.
struct menudef {
  int32_t offset = 0;
  std::string caption;
  int32_t reserved = 0;
  std::vector<std::string> choices;
};
menudef parsemenuline(std::string line);

// Columns of a two-row menu (0 for one row) and the number of rows, for a count of choices:
// up to nine in one row, ten or more in two.
struct menushape {
  int32_t colmax = 0;
  int32_t rowcount = 1;
};
menushape shapefor(int32_t count);

// The cell grid for a control of width x height: columns, rows and one cell's size.
struct menugrid {
  int32_t columns = 0;
  int32_t rows = 1;
  int32_t xw = 0;
  int32_t yh = 0;
  int32_t barheight = 20;
};
menugrid gridfor(int32_t width, int32_t height, int32_t barheight, int32_t count, int32_t colmax);

// Top-left corner of choice i's cell.
struct cellorigin {
  int32_t left = 0;
  int32_t top = 0;
};
cellorigin originof(const menugrid& grid, int32_t i);
// Baseline of choice i's label (before any line break moves it).
int32_t labelbaseline(const menugrid& grid, int32_t i);

// The choice a click at (x, y) selects, or nothing for a click on a margin, in a gap
// between cells, right of the last column, below the last row or on a cell without a choice.
std::optional<int32_t> hittest(const menugrid& grid, int32_t count, int32_t x, int32_t y);

// The choice an arrow key leads to from choice `from`: across (-1 left, +1
// right) along the choices in their order, or down (+1) and up (-1) to the
// cell below or above in the same column. Nothing past either end, or from
// a choice the menu does not hold.
std::optional<int32_t> stepchoice(const menugrid& grid, int32_t count, int32_t from, int32_t across,
                                  int32_t down);

// Where one line of text w pixels wide starts within [x, x + width): placement 0 left (+10),
// 1 centred, 2 right (15 from the right edge), anything else at x.
int32_t placex(int32_t placement, int32_t x, int32_t width, int32_t w);

// One line of a cell label and its baseline relative to the cell's label baseline.
struct labelline {
  std::string text;
  int32_t dy = 0;
};
// Breaks a label for a cell cellwidth pixels wide: at the first backslash always, else at the
// first blank when too wide; a second part still too wide breaks again at its first blank.
// One line at 0, two at -7 and +7, three at -14, 0 and +14. width measures a text in pixels.
std::vector<labelline> breaklabel(const std::string& text, int32_t cellwidth,
                                  const std::function<int32_t(const std::string&)>& width);

}  // namespace kx90::menulayout
