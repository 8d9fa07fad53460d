// The traffic view's rows as the list shows them, for Copy: the cells of the
// shown columns, the time as a gap when gaps are shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "traffic/trafficrows.h"

namespace kx90 {

enum class trafficcolumn : uint8_t { time, frame, meaning };

// What the list shows besides the frame column.
struct shown {
  bool times = false;
  bool gaps = false;  // the time column shows the gap to the row before
  bool meanings = false;
};

// Appends the text of one cell of row, exactly as the list draws it.
void appendcell(const trafficrows& rows, std::size_t row, trafficcolumn c, bool gaps,
                std::string& out);
// Appends the row's shown cells, separated by tabs, and a line end.
void appendshownline(const trafficrows& rows, std::size_t row, shown columns, std::string& out);

// The most rows Copy puts on the clipboard without asking first. The program
// holds what it copied for as long as it owns the clipboard, and every paste
// hands the whole text over again; 100,000 rows of every column are at most
// about 20 MB (an hour of cyclic traffic), already more than anyone reads in
// an editor, and a saved file serves a longer log better.
inline constexpr std::size_t kMostCopiedRows = 100000;

}  // namespace kx90
