// Serial link: port opening, the receive ring and frame cutting.
#include "link/q9serial.h"

#include <algorithm>
#include <utility>

#include "link/protocol.h"
#include "text/cbsr.h"

namespace kx90 {

namespace {

// A longer run of stray bytes is told in pieces, so that noise without end
// is shown as it comes and held in bounded memory.
constexpr std::size_t kStrayRun = 32;

}  // namespace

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
// A listener's failure while the old port's bytes are told waits until the
// new port is open, so that the link never claims a port it has not got.
bool q9serial::openport(int index) {
  port_.close();
  init();
  serialopen = false;
  portname = "None";
  lastrefusal = {};
  std::exception_ptr failed;
  try {
    resync();
  } catch (...) {
    failed = std::current_exception();
  }
  const bool opened = index >= 0 && openindex(index);
  if (failed) std::rethrow_exception(failed);
  return opened;
}

bool q9serial::openindex(int index) {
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
  if (!serialopen) {
    whynot_ = "no port";
    return false;
  }
  port_.write(bytes);
  // A write that failed has closed the port and reported it lost.
  if (!serialopen) whynot_ = "port lost";
  return serialopen;
}

// A port that failed while open has been closed by the service; the chooser
// keeps its selection, and picking the port again reopens it.
void q9serial::portlost() {
  serialopen = false;
  portname = "None";
  resync();
  line.tell(lineevent::lost);
}

// What was held back belonged to the port that is gone; the next port's
// first byte need not start a frame.
void q9serial::resync() {
  synced_ = false;
  dropsuspect();
  // A frame the old port never finished is no start for the new one. While
  // a handler runs the cutter still owns the ring; its bytes wait there.
  if (!guard_) {
    for (; outp != inp; ++outp) {
      strayat_ = rxstamp_[outp];
      stray_.push_back(rxbuff[outp]);
    }
  }
  tellstray();
  if (!guard_ && failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void q9serial::dataavailable() {
  // A frame handler that shows a modal box lets the event loop run; a nested
  // notification's bytes are taken now, with their time, and cut once the
  // handler has returned.
  if (guard_) {
    nested_.push_back({port_.readall(), port_.readmicros()});
    return;
  }
  failure_ = nullptr;
  receiveguarded();
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void q9serial::receiveguarded() {
  struct clearonexit {
    bool& flag;
    ~clearonexit() { flag = false; }
  };
  guard_ = true;
  clearonexit clear{guard_};
  receive({port_.readall(), port_.readmicros()});
  while (!nested_.empty()) {
    const read r = std::move(nested_.front());
    nested_.pop_front();
    receive(r);
  }
}

// Stray bytes are told once a good frame follows them or nothing is left to
// cut, so that a run the cutter passes over in several reads is told whole.
void q9serial::receive(const read& r) {
  for (uint8_t b : r.bytes) append(b, r.micros);
  cutframes();
  if (inp == outp) tellstray();
}

// The ring never overflows: when it is full, frames are cut out of it first.
// With 255 unread bytes the cutter always consumes all but the start of one
// incomplete frame, so no received byte is ever dropped.
void q9serial::append(uint8_t b, uint64_t micros) {
  if (unread() == kMaxUnread) cutframes();
  rxbuff[inp] = b;
  rxstamp_[inp] = micros;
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
  const auto last = static_cast<uint8_t>(outp + n + 2);
  const uint8_t sum = rxbuff[last];
  if (checksum(std::span(incmd).first(n + 2)) != sum) {
    if (synced_ && suspectlength_ == 0) suspect(n + 3, sum);
    synced_ = false;
    skip(rxbuff[outp], rxstamp_[outp]);
    ++outp;
    return true;
  }
  dropsuspect();
  tellstray();
  synced_ = true;
  incmd[n + 2] = sum;
  // The handler runs before outp moves past the frame, as callers expect;
  // if it fails, we still move past it and report the first failure once
  // the rest of the ring has been handled.
  tellsafely(arrival::of(arrival::kind::frame, incmd, rxstamp_[last]));
  outp = static_cast<uint8_t>(outp + n + 3);
  return true;
}

// The frame at outp, whose first length - 1 bytes are in incmd.
void q9serial::suspect(int length, uint8_t sum) {
  std::copy_n(incmd.begin(), length - 1, suspect_.begin());
  suspect_[length - 1] = sum;
  suspectlength_ = cover_ = length;
  suspectat_ = rxstamp_[static_cast<uint8_t>(outp + length - 1)];
}

// Once every byte of the damaged frame is skipped with no good frame found
// inside it, it is told as a frame with a wrong checksum.
void q9serial::skip(uint8_t b, uint64_t micros) {
  strayat_ = micros;
  if (cover_ == 0) {
    stray_.push_back(b);
    if (stray_.size() >= kStrayRun) tellstray();
    return;
  }
  if (--cover_ > 0) return;
  const int length = std::exchange(suspectlength_, 0);
  synced_ = true;
  tellsafely(arrival::badframe(std::span(suspect_).first(length), suspectat_));
}

void q9serial::dropsuspect() {
  stray_.insert(stray_.end(), suspect_.begin(), suspect_.begin() + (suspectlength_ - cover_));
  suspectlength_ = cover_ = 0;
}

void q9serial::tellstray() {
  if (stray_.empty()) return;
  std::string hex;
  cbsr::appendhex(hex, stray_);
  const std::vector<uint8_t> bytes = std::exchange(stray_, {});
  tellsafely(arrival::skippedbytes(std::move(hex), bytes, strayat_));
}

void q9serial::tellsafely(const arrival& a) {
  try {
    arrivals.tell(a);
  } catch (...) {
    if (!failure_) failure_ = std::current_exception();
  }
}

}  // namespace kx90
