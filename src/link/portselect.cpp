// Port chooser: listing, restoring the saved port, opening the picked one,
// and looking for the saved port while it is away.
#include "link/portselect.h"

#include <algorithm>

#include "text/asciitext.h"

namespace kx90 {

portselect::portselect(serialservice& ports, config& settings, q9serial& link)
    : ports_(ports), settings_(settings), link_(link) {}

// Rows follow the service's latest enumeration, which is what its indices
// refer to. Returns whether the rows changed.
bool portselect::list() {
  std::vector<std::string> rows = {"none"};
  std::vector<portinfo> infos = {{"none", {}, {}}};
  const auto names = ports_.portnames();
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    rows.push_back(names[i]);
    infos.push_back(ports_.info(i));
  }
  const bool same = rows == rows_;
  rows_ = std::move(rows);
  infos_ = std::move(infos);
  return !same;
}

// The open port stays open across a listing, so its row stays selected; a
// port that is no longer listed leaves nothing selected.
void portselect::refresh() {
  const std::string kept = selectedname();
  list();
  reselect(kept);
  notify();
}

void portselect::relist() {
  const std::string kept = selectedname();
  if (!list()) return;
  reselect(kept);
  notify();
}

std::string portselect::selectedname() const {
  return selected_ >= 0 && selected_ < static_cast<int>(rows_.size()) ? rows_[selected_]
                                                                      : std::string();
}

void portselect::reselect(const std::string& name) {
  const auto it = name.empty() ? rows_.end() : std::find(rows_.begin(), rows_.end(), name);
  selected_ = it != rows_.end() ? static_cast<int>(it - rows_.begin()) : -1;
}

// The remembered adapter wins wherever it now is; the saved name alone is
// trusted only while no other adapter with a serial number sits there.
int portselect::findsaved() const {
  const std::string saved = settings_.getstring(settingskey());
  const std::string serial = settings_.getstring(serialkey());
  if (!serial.empty()) {
    for (size_t r = 1; r < infos_.size(); ++r)
      if (infos_[r].serialnumber == serial) return static_cast<int>(r);
  }
  for (size_t r = 0; r < rows_.size(); ++r) {
    if (!sametext(rows_[r], saved)) continue;
    if (serial.empty() || infos_[r].serialnumber.empty()) return static_cast<int>(r);
  }
  return -1;
}

void portselect::Event_Open() {
  refresh();
  const int row = findsaved();
  if (row >= 0) select(row);
}

void portselect::select(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  selected_ = row;
  notify();
  Event_Change();
}

void portselect::Event_Change() {
  store();
  link_.portopen(selected_ - 1);
}

void portselect::store() {
  settings_.putconfig(settingskey(), rows_[selected_]);
  settings_.putconfig(serialkey(), infos_[selected_].serialnumber);
}

bool portselect::neverchosen() const {
  settings_.getstring(settingskey());
  return !settings_.cfound();
}

bool portselect::searching() const {
  if (link_.serialopen) return false;
  const std::string saved = settings_.getstring(settingskey());
  return !saved.empty() && !sametext(saved, "none");
}

void portselect::look() {
  if (!searching()) return;
  relist();
  const int row = findsaved();
  if (row > 0 && link_.tryopen(row - 1)) {
    selected_ = row;
    store();
    notify();
  }
}

std::string portselect::label(int row) const {
  if (row < 0 || row >= static_cast<int>(infos_.size())) return {};
  const portinfo& i = infos_[row];
  std::string text = rows_[row];
  if (!i.description.empty()) text += " \u2014 " + i.description;
  if (!i.serialnumber.empty()) text += " (" + i.serialnumber + ")";
  return text;
}

}  // namespace kx90
