// Menu selector arithmetic: menu lines, the cell grid, hit testing and label breaking.
#include "setup/menulayout.h"

#include <algorithm>

#include "text/asciitext.h"
#include "text/cbsr.h"

namespace kx90::menulayout {
namespace {

// Choices are trimmed of blanks only, as the definitions file is written; a tab stays.
std::string trimblanks(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

// Splits text at the first occurrence of sep; without it the head is empty and the tail is
// all of text.
std::pair<std::string, std::string> splitat(const std::string& text, char sep) {
  const auto p = text.find(sep);
  if (p == std::string::npos) return {{}, text};
  return {text.substr(0, p), text.substr(p + 1)};
}

}  // namespace

void Addstr(std::vector<std::string>& choices, std::string text) {
  while (!text.empty()) {
    const auto p = text.find('\t');
    if (p == std::string::npos) {
      choices.push_back(std::move(text));
      return;
    }
    choices.push_back(trimblanks(text.substr(0, p)));
    text = trimblanks(text.substr(p + 1));
  }
}

menudef parsemenuline(std::string line) {
  menudef def;
  def.offset = leadingnumber(cbsr::splittab(line));
  def.caption = cbsr::splittab(line);
  def.reserved = leadingnumber(cbsr::splittab(line));
  Addstr(def.choices, std::move(line));
  return def;
}

menushape shapefor(int32_t count) {
  const int32_t n = count - 1;
  if (n < 9) return {0, 1};
  return {n / 2 + n % 2 + 1, 2};
}

menugrid gridfor(int32_t width, int32_t height, int32_t barheight, int32_t count, int32_t colmax) {
  const int32_t n = count - 1;
  menugrid g;
  g.barheight = barheight;
  g.columns = n + 1;
  g.rows = 1;
  if (colmax > 0 && colmax < n) {
    g.columns = colmax;
    g.rows = n / colmax + 1;
  }
  g.xw = g.columns == 0 ? 0 : (width - (g.columns - 1) * xsp - 2 * lrsp) / g.columns;
  g.yh = g.rows == 0 ? 0 : (height - barheight - 2 * lrsp - (g.rows - 1) * ysp) / g.rows;
  return g;
}

cellorigin originof(const menugrid& grid, int32_t i) {
  if (grid.columns <= 0) return {lrsp, grid.barheight + lrsp};
  const int32_t column = i % grid.columns;
  const int32_t row = i / grid.columns;
  return {column * (xsp + grid.xw) + lrsp, grid.barheight + lrsp + row * (ysp + grid.yh)};
}

int32_t labelbaseline(const menugrid& grid, int32_t i) {
  return originof(grid, i).top + grid.yh / 2 + 5;
}

// The walks step a cell and a gap at a time; a cell of no size would make them step
// backwards or stand still, so such a grid takes no clicks.
std::optional<int32_t> hittest(const menugrid& grid, int32_t count, int32_t x, int32_t y) {
  if (grid.xw <= 0 || grid.yh <= 0 || grid.columns <= 0) return std::nullopt;
  int32_t column = -1;
  for (int64_t a = static_cast<int64_t>(x) - lrsp; a > 0;) {
    ++column;
    a -= grid.xw;
    if (a < 0) break;
    a -= xsp;
    if (a <= 0) return std::nullopt;  // in the gap after this column
  }
  if (column < 0 || column >= grid.columns) return std::nullopt;

  int32_t row = -1;
  bool inrow = false;
  for (int64_t d = static_cast<int64_t>(y) - grid.barheight - lrsp; d > 0;) {
    ++row;
    d -= grid.yh;
    if (d < 0) {
      inrow = true;
      break;
    }
    d -= ysp;
  }
  if (!inrow || row >= grid.rows) return std::nullopt;

  const int32_t choice = column + (grid.rows > 1 ? row * grid.columns : 0);
  if (choice >= count) return std::nullopt;
  return choice;
}

std::optional<int32_t> stepchoice(const menugrid& grid, int32_t count, int32_t from, int32_t across,
                                  int32_t down) {
  if (from < 0 || from >= count || grid.columns <= 0) return std::nullopt;
  const int64_t to =
      static_cast<int64_t>(from) + across + static_cast<int64_t>(down) * grid.columns;
  if (to < 0 || to >= count) return std::nullopt;
  return static_cast<int32_t>(to);
}

int32_t placex(int32_t placement, int32_t x, int32_t width, int32_t w) {
  switch (placement) {
    case 0:
      return x + 10;
    case 1:
      return x + static_cast<int32_t>((width - w) / 2.0);
    case 2:
      return x + width - w - 15;
    default:
      return x;
  }
}

std::vector<labelline> breaklabel(const std::string& text, int32_t cellwidth,
                                  const std::function<int32_t(const std::string&)>& width) {
  std::pair<std::string, std::string> parts;
  if (text.find('\\') != std::string::npos) {
    parts = splitat(text, '\\');
  } else if (width(text) + 4 > cellwidth) {
    parts = splitat(text, ' ');
  } else {
    return {{text, 0}};
  }
  auto& [first, second] = parts;
  if (width(second) + 4 > cellwidth) {
    auto [middle, last] = splitat(second, ' ');
    return {{first, -14}, {middle, 0}, {last, 14}};
  }
  return {{first, -7}, {second, 7}};
}

}  // namespace kx90::menulayout
