// The port chooser's logic: its rows ("none" and every serial port), the
// saved choice restored at start, opening whatever the user picks, and the
// quiet search for the saved port while it is not open. The preferences
// window shows it as a pop-up list.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "link/fanout.h"
#include "link/q9serial.h"
#include "platform/serialservice.h"
#include "settings/config.h"

namespace kx90 {

class portselect {
 public:
  // The program has one chooser; its number names its settings key.
  static constexpr int kNumber = 0;
  static std::string settingskey() { return "serport" + std::to_string(kNumber); }
  // The chosen adapter's serial number, so that it is found again under
  // another name; the chooser's own key keeps the bare port name.
  static std::string serialkey() { return settingskey() + "_serial"; }

  portselect(serialservice& ports, config& settings, q9serial& link);

  // Both list the ports anew and keep the selected port selected; refresh
  // tells the list even when nothing changed, as the user asked for it.
  void refresh();
  void relist();
  // When the chooser is created: list the ports and reopen the saved one.
  void Event_Open();
  // The user (or the saved choice) selects a row.
  void select(int row);

  // Whether a saved port is waiting to be reopened.
  bool searching() const;
  // One look for the saved port: when it is listed again, it is opened as
  // if the user had picked it, without a message when it will not open yet.
  void look();

  const std::vector<std::string>& rows() const { return rows_; }
  // What the list shows for a row: the name, its description and serial
  // number where the system has them.
  std::string label(int row) const;
  // The selected row, or -1 when nothing is selected.
  int selected() const { return selected_; }
  // True when no port has ever been chosen.
  bool neverchosen() const;

  // Lets the widget that shows the chooser follow its rows and selection.
  struct change {};
  fanout<change> changed;

 private:
  void Event_Change();
  void store();
  bool list();
  std::string selectedname() const;
  void reselect(const std::string& name);
  int findsaved() const;
  void notify() const { changed.tell({}); }

  serialservice& ports_;
  config& settings_;
  q9serial& link_;
  std::vector<std::string> rows_;
  std::vector<portinfo> infos_;
  int selected_ = -1;
};

}  // namespace kx90
