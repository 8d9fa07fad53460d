// Link health at the edges: notifications in, status line and dim cue out.
#include "shell/linkwatch.h"

#include <QMenuBar>

#include "panel/main.h"
#include "platform/qtserialservice.h"

namespace kx90 {

linkwatch::linkwatch(linkhealth& health, q9serial& link, portselect& chooser, main& panel)
    : health_(health), link_(link), chooser_(chooser), panel_(panel), line_(new statusline) {
  line_->placein(*panel_.menuBar());
  search_.setInterval(kSearchMs);
  connect(&search_, &QTimer::timeout, this, [this] { search(); });
}

linkwatch::~linkwatch() {
  link_.lost = nullptr;
  link_.blocked = nullptr;
}

void linkwatch::attach() {
  auto newname = std::move(link_.newname);
  link_.newname = [this, newname](const std::string& name) {
    portchanged(name);
    if (newname) newname(name);
  };
  auto parseinput = std::move(link_.parseinput);
  link_.parseinput = [this, parseinput](framebuffer& f) {
    received(f);
    if (parseinput) parseinput(f);
  };
  link_.lost = [this] { portlost(); };
  auto blocked = std::move(link_.blocked);
  link_.blocked = [this, blocked](bool on) {
    health_.blocked(on);
    if (blocked) blocked(on);
  };
  // Connected after the panel's own handler, so each tick is seen once done;
  // the status follows on every few ticks rather than on a timer of its own,
  // which would wake the program up once more each time.
  QTimer& timer = panel_.Timer1();
  connect(&timer, &QTimer::timeout, this, [this] {
    const panelcontroller& c = panel_.controller();
    health_.ticked(c.tmode, c.tindex, c.kmax);
    if (++ticks_ % kRefreshTicks == 0) refresh();
  });
  if (link_.serialopen) portchanged(link_.portname);
  search_.start();
  refresh();
}

void linkwatch::portchanged(const std::string& name) {
  if (link_.serialopen) {
    const bool simulated = name == qtserialservice::kSimulated;
    health_.opened(name, simulated ? std::string() : linetext(linesettings{}));
  } else {
    health_.closed();
    search_.start();
  }
  refresh();
}

void linkwatch::portlost() {
  health_.lost();
  panel_.controller().portlost();
  search_.start();
  refresh();
}

void linkwatch::received(const framebuffer& f) {
  health_.received(f);
  // The first good frame restores the panel at once, not a refresh later.
  if (panel_.isdimmed()) refresh();
}

void linkwatch::refresh() {
  line_->settext(health_.text());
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
