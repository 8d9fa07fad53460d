// Link health at the edges: notifications in, status line and dim cue out.
#include "shell/linkwatch.h"

#include <QMenuBar>

#include "panel/main.h"
#include "platform/eventguard.h"
#include "platform/qtserialservice.h"

namespace kx90 {

// Hears the link's port changes and frames, and follows the panel's ticks:
// connected after the panel's own handler, each tick is seen once done, and
// the status follows every few ticks rather than a timer of its own, which
// would wake the program up once more each time.
linkwatch::linkwatch(linkhealth& health, q9serial& link, portselect& chooser, main& panel)
    : health_(health), link_(link), chooser_(chooser), panel_(panel), line_(new statusline) {
  line_->placein(*panel_.menuBar());
  search_.setInterval(kSearchMs);
  connect(&search_, &QTimer::timeout, this, guarded([this] { search(); }));
  newname_ = link_.newname.listen([this](const std::string& name) { portchanged(name); });
  refused_ = link_.refused.listen([this](const q9serial::refusal& r) { portrefused(r); });
  arrived_ = link_.arrivals.listen([this](const arrival& a) {
    errors_.heard(a);
    if (a.what == arrival::kind::frame) received();
  });
  line_events_ = link_.line.listen([this](q9serial::lineevent e) {
    if (e == q9serial::lineevent::lost) {
      portlost();
    } else {
      health_.blocked(e == q9serial::lineevent::blocked);
    }
  });
  connect(&panel_.Timer1(), &QTimer::timeout, this, guarded([this] {
    health_.ticked(panel_.controller().transfer());
    if (++ticks_ % kRefreshTicks == 0) refresh();
  }));
  if (link_.serialopen) portchanged(link_.portname);
  if (!link_.lastrefusal.port.empty()) portrefused(link_.lastrefusal);
  search_.start();
  refresh();
}

void linkwatch::portchanged(const std::string& name) {
  errors_.restart(name);
  if (link_.serialopen) {
    const bool simulated = name == qtserialservice::kSimulated;
    health_.opened(name, simulated ? std::string() : linetext(linesettings{}));
  } else {
    // A port that would not open stays named with its reason.
    if (link_.lastrefusal.port.empty()) health_.closed();
    search_.start();
  }
  refresh();
}

// Said at once, while the open's box may still be up; the search retries it.
void linkwatch::portrefused(const q9serial::refusal& r) {
  health_.refused(r.port, r.reason, chooser_.searching());
  search_.start();
  refresh();
}

void linkwatch::portlost() {
  health_.lost();
  panel_.controller().portlost();
  search_.start();
  refresh();
}

void linkwatch::received() {
  // The first good frame restores the panel at once, not a refresh later.
  if (panel_.isdimmed()) refresh();
}

void linkwatch::refresh() {
  line_->settext(health_.text());
  line_->setdetail(errors_.text());
  panel_.setdimmed(health_.dimmed());
}

// Stops by itself once nothing is searched for; a lost port or a closed
// link starts it again.
void linkwatch::search() {
  if (!chooser_.searching()) {
    search_.stop();
    return;
  }
  chooser_.look();
}

}  // namespace kx90
