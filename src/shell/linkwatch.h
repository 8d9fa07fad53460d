// The edges of the link's health: feeds the model from the link and the
// panel's timer, shows it in the menu bar's status line and as the panel's
// dimmed cue, and looks for the saved port about once a second while it is
// not open.
#pragma once

#include <QObject>
#include <QTimer>
#include <string>

#include "link/frame.h"
#include "link/linkerrors.h"
#include "link/linkhealth.h"
#include "link/portselect.h"
#include "link/q9serial.h"
#include "shell/statusline.h"

namespace kx90 {

class main;

class linkwatch : public QObject {
 public:
  // The status is brought up to date every kRefreshTicks of the panel's timer.
  static constexpr int kRefreshTicks = 5;
  static constexpr int kSearchMs = 1000;

  linkwatch(linkhealth& health, q9serial& link, portselect& chooser, main& panel);

  statusline& line() { return *line_; }

 private:
  void portchanged(const std::string& name);
  void portrefused(const q9serial::refusal& r);
  void portlost();
  void received();
  void refresh();
  void search();

  linkhealth& health_;
  q9serial& link_;
  portselect& chooser_;
  main& panel_;
  statusline* line_;
  linkerrors errors_;
  unsigned ticks_ = 0;
  QTimer search_;
  fanout<std::string>::subscription newname_;
  fanout<q9serial::refusal>::subscription refused_;
  fanout<arrival>::subscription arrived_;
  fanout<q9serial::lineevent>::subscription line_events_;
};

}  // namespace kx90
