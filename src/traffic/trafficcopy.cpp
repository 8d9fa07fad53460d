// The shown cells of the traffic rows, as text.
#include "traffic/trafficcopy.h"

#include "traffic/traffictext.h"

namespace kx90 {

void appendcell(const trafficrows& rows, std::size_t row, trafficcolumn c, bool gaps,
                std::string& out) {
  // Each column's text comes straight from the rows; with gaps set, the time cell is the gap to
  // the next older row, so rows listed at 2.5 s and 1.0 s give the newer one "+1.500 s".
  switch (c) {
    case trafficcolumn::time:
      out += timetext(gaps ? rows.gap(row) : rows.time(row));
      return;
    case trafficcolumn::frame:
      out += rows.text(row);
      return;
    case trafficcolumn::meaning:
      out += rows.meaning(row);
      return;
  }
}

void appendshownline(const trafficrows& rows, std::size_t row, shown columns, std::string& out) {
  // Tabs go only between shown cells, so a line showing the frame column alone has none.
  if (columns.times) {
    appendcell(rows, row, trafficcolumn::time, columns.gaps, out);
    out += '\t';
  }
  appendcell(rows, row, trafficcolumn::frame, false, out);
  if (columns.meanings) {
    out += '\t';
    appendcell(rows, row, trafficcolumn::meaning, false, out);
  }
  out += '\n';
}

}  // namespace kx90
