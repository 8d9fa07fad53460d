// Serial link: port opening, the receive ring and frame cutting.
#include "link/q9serial.h"

#include <algorithm>
#include <utility>

#include "link/protocol.h"
#include "text/cbsr.h"

namespace kx90 {

q9serial::q9serial(serialservice& port, config& settings, messageboxes& boxes)
    : port_(port), settings_(settings), boxes_(boxes) {
  port_.ondataavailable([this] { dataavailable(); });
  port_.onlost([this] { portlost(); });
  port_.onblocked([this](bool on) { line.tell(on ? lineevent::blocked : lineevent::moving); });
}

q9serial::~q9serial() {
  port_.ondataavailable(nullptr);
  port_.onlost(nullptr);
  port_.onblocked(nullptr);
}

void q9serial::init() {
  port_.setlinesettings(linesettings{});
}

void q9serial::portopen(int index) {
  if (!openport(index) && index >= 0)
    boxes_.alertwith("Error opening Controller serial port", port_.openfailure());
  newname.tell(portname);
}

bool q9serial::tryopen(int index) {
  if (!openport(index)) return false;
  newname.tell(portname);
  return true;
}

// Closes whatever is open and opens the port at index (none when negative),
// with nothing said either way.
bool q9serial::openport(int index) {
  port_.close();
  init();
  serialopen = false;
  portname = "None";
  lastrefusal = {};
  if (index < 0) return false;
  if (!port_.open(index)) {
    const std::string reason = port_.openreason();
    lastrefusal = {port_.portname(index), reason.empty() ? "will not open" : reason};
    refused.tell(lastrefusal);
    return false;
  }
  serialopen = true;
  portname = port_.portname(index);
  settings_.putconfig("controlport", portname);
  return true;
}

// The panel writes a poll on every idle tick whether or not a port is open,
// so writing to a closed link must cost nothing.
bool q9serial::write(std::span<const uint8_t> bytes) {
  if (!serialopen) return false;
  port_.write(bytes);
  // A write that failed has closed the port and reported it lost.
  return serialopen;
}

// A port that failed while open has been closed by the service; the chooser
// keeps its selection, and picking the port again reopens it.
void q9serial::portlost() {
  serialopen = false;
  portname = "None";
  line.tell(lineevent::lost);
}

void q9serial::dataavailable() {
  // A frame handler that shows a modal box lets the event loop run; a nested
  // notification leaves its bytes with the port and we fetch them below.
  if (guard_) {
    missed_ = true;
    return;
  }
  skipped_.clear();
  failure_ = nullptr;
  receiveguarded();
  if (!skipped_.empty()) arrivals.tell(arrival::skippedbytes(skipped_));
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void q9serial::receiveguarded() {
  struct clearonexit {
    bool& flag;
    ~clearonexit() { flag = false; }
  };
  guard_ = true;
  clearonexit clear{guard_};
  do {
    missed_ = false;
    receive();
  } while (missed_);
}

void q9serial::receive() {
  for (uint8_t b : port_.readall()) append(b);
  cutframes();
}

// The ring never overflows: when it is full, frames are cut out of it first.
// With 255 unread bytes the cutter always consumes all but the start of one
// incomplete frame, so no received byte is ever dropped.
void q9serial::append(uint8_t b) {
  if (unread() == kMaxUnread) cutframes();
  rxbuff[inp] = b;
  ++inp;
}

void q9serial::cutframes() {
  while (inp != outp && cutone()) {
  }
}

// Tries the frame that would start at outp. Returns false when it is still
// incomplete; otherwise consumes it, or its first byte when the checksum is
// wrong, and returns true.
bool q9serial::cutone() {
  const int n = framedatalength(rxbuff[outp]);
  if (unread() < n + 3) return false;
  // The frame may wrap around the ring's end; incmd holds it in one piece.
  // Its checksum is stored only when it is right; a refused frame leaves that
  // place as it was, since handlers read the stale bytes beyond a short frame.
  const int length = n + 2;
  const int beforeend = std::min(length, kRingSize - outp);
  std::copy_n(rxbuff.begin() + outp, beforeend, incmd.begin());
  std::copy_n(rxbuff.begin(), length - beforeend, incmd.begin() + beforeend);
  const uint8_t sum = rxbuff[static_cast<uint8_t>(outp + n + 2)];
  if (checksum(std::span(incmd).first(n + 2)) != sum) {
    cbsr::appendhex(skipped_, rxbuff[outp]);
    skipped_ += ' ';
    ++outp;
    return true;
  }
  incmd[n + 2] = sum;
  // The handler runs before outp moves past the frame, as callers expect;
  // if it fails, we still move past it and report the first failure once
  // the rest of the ring has been handled.
  try {
    arrivals.tell(arrival::of(arrival::kind::frame, incmd));
  } catch (...) {
    if (!failure_) failure_ = std::current_exception();
  }
  outp = static_cast<uint8_t>(outp + n + 3);
  return true;
}

}  // namespace kx90
