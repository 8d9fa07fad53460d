// Link health: port, answering state and transfer progress as texts.
#include "link/linkhealth.h"

#include <algorithm>

#include "link/protocol.h"

namespace kx90 {

namespace {

// A read of the key table returns eight codes per reply, so a read's sent count times eight is the
// key it reached.
constexpr int kKeysPerReply = 8;

constexpr int kKeyTableBlock = 1;
constexpr int kLastConfigBlock = 3;

std::string outof(const std::string& what, int done, int total) {
  return what + " " + std::to_string(done) + "/" + std::to_string(total);
}

}  // namespace

std::string linetext(const linesettings& s) {
  // Any parity but odd or even shows as N: 38400 baud, 8 data bits, odd parity and 2 stop bits
  // give "38400 8O2".
  const char letter = s.parity == parity::odd ? 'O' : s.parity == parity::even ? 'E' : 'N';
  return std::to_string(s.baud) + " " + std::to_string(s.databits) + letter +
         std::to_string(s.stopbits);
}

bool linkhealth::expectsreply(std::span<const uint8_t> bytes) {
  // Only class 0 frames with a command byte can ask for anything; a frame shorter than two bytes
  // never does.
  if (bytes.size() < 2 || frameclass(bytes[0]) != classcode::request) return false;
  return bytes[1] == command::poll || bytes[1] == command::readmemory ||
         bytes[1] == command::revisions;
}

void linkhealth::opened(const std::string& port, const std::string& line) {
  open_ = true;
  lost_ = false;
  port_ = port;
  line_ = line;
  // Forgetting the last good reply keeps the state at not connected until the new port brings one.
  lastgood_.reset();
  waitingsince_.reset();
  askedsince_.reset();
  blockedsince_.reset();
  refusal_.clear();
}

void linkhealth::closed() {
  open_ = false;
  lost_ = false;
  port_.clear();
  line_.clear();
  blockedsince_.reset();
  refusal_.clear();
}

void linkhealth::refused(const std::string& port, const std::string& reason, bool retrying) {
  open_ = false;
  lost_ = false;
  port_ = port;
  line_.clear();
  blockedsince_.reset();
  // Shown by porttext in place of the port until a port opens or closes.
  refusal_ = port + ": " + reason + (retrying ? " \u2014 retrying" : "");
}

// A transfer the lost port cut short says where it stopped; the panel
// abandons it, so it can never end as if it had run to its end.
void linkhealth::lost() {
  if (!open_) return;
  open_ = false;
  lost_ = true;
  blockedsince_.reset();
  // A run that already ended needs no note; transfernote also clears the run, so the next tick
  // starts afresh.
  if (run_.kind != transfer::none && !run_.endedat) {
    transfernote(cutofftext());
  }
}

std::string linkhealth::cutofftext() const {
  switch (run_.kind) {
    case transfer::writekeys:
      return "Write All Keys stopped at key " + std::to_string(run_.sent) + ": port lost";
    case transfer::readkeys:
      // After 3 read requests this says key 24.
      return "Read All Keys stopped at key " + std::to_string(run_.sent * kKeysPerReply) +
             ": port lost";
    case transfer::checkkeys:
    case transfer::checkkey:
      return "Sent " + checkwhat() + ", not checked: port lost";
    default:
      return outof("Read configuration stopped at", run_.sent, run_.total) + ": port lost";
  }
}

void linkhealth::transfernote(const std::string& text) {
  // Any note ends the current run, so its progress gives way to the note.
  run_ = {};
  // The same note twice in a row, or again at the end of a joined note, is not added.
  if (note_ == text || note_.ends_with("; " + text)) return;
  note_ = note_.empty() ? text : note_ + "; " + text;
}

void linkhealth::blocked(bool on) {
  if (!on) {
    blockedsince_.reset();
  } else if (open_ && !blockedsince_) {
    // Only the first refusal while open starts the clock, so a long stall is timed from its
    // beginning.
    blockedsince_ = now_();
  }
}

void linkhealth::follow(outgoing& out, incoming& in) {
  sent_ = out.listen([this](const sentframe& s) {
    if (s.written) sent(s.bytes);
  });
  arrived_ = in.listen([this](const arrival& a) {
    if (a.what == arrival::kind::frame) received(*a.f);
  });
}

void linkhealth::sent(std::span<const uint8_t> bytes) {
  // 03 B1 01 key code: what a check later compares the keyboard's reply with.
  if (bytes.size() >= 5 && bytes[0] == 0x03 && bytes[1] == command::writememory &&
      bytes[2] == kKeyTableBlock) {
    // Header 03 is class 0 with three data bytes: the bank, the key index and its code; recorded
    // even while the port is closed.
    check_.wrote(bytes[3], bytes[4]);
  }
  if (!open_ || !expectsreply(bytes)) return;
  // Kept from the oldest unanswered request, so later polls do not restart the silence clock.
  if (!waitingsince_) waitingsince_ = now_();
  // Polls are left out so that with polls off this clock still times real requests.
  if (!askedsince_ && bytes[1] != command::poll) askedsince_ = now_();
}

void linkhealth::received(const framebuffer& f) {
  lastgood_ = now_();
  waitingsince_.reset();
  askedsince_.reset();
  countreply(f);
}

// The revision request is a single request with a reply of its own; it is
// not a transfer the status line follows.
void linkhealth::ticked(const transferstate& now) {
  pollsoff_ = now.pollsoff;
  // Polls sent before they were turned off wait for nothing any more.
  if (pollsoff_) waitingsince_ = askedsince_;
  keysunwritten_ = now.keysunwritten;
  keysedited_ = now.keysedited;
  progress seen;
  if (now.what != transfer::none && now.what != transfer::revisions) {
    seen.kind = now.what;
    seen.sent = now.sent;
    seen.total = now.total;
    // keys is a count and kmax the last index: 64 keys give kmax 63.
    seen.kmax = now.keys - 1;
    seen.first = now.first;
  }
  follow(seen);
}

// A transfer's last tick sends its last request and returns to idle in one
// go; leaving it any earlier means another request took its place.
void linkhealth::follow(const progress& seen) {
  const bool running = run_.kind != transfer::none && !run_.endedat;
  if (seen.kind == transfer::none) {
    if (!running) return;
    // The run ran to its end only if its last request had gone out: with total 8, sent 7 ends it
    // and marks sent 8; anything else was displaced and is dropped.
    if (run_.sent == run_.total - 1) {
      ended();
    } else {
      run_ = {};
    }
    return;
  }
  // The check that follows a write belongs to the write's run.
  const bool afterwrite =
      running && run_.kind == transfer::writekeys && seen.kind == transfer::checkkeys;
  // A new run begins when none runs, the kind changes, a check follows a write, or sent went
  // backwards because the same transfer started over.
  if (afterwrite || !running || seen.kind != run_.kind || seen.sent < run_.sent) {
    const progress before = run_;
    run_ = seen;
    run_.startedat = afterwrite ? before.startedat : now_();
    // A check after a write keeps the write's start time and its key count; any other new run
    // covers kmax + 1 keys.
    run_.written = afterwrite ? before.total : seen.kmax + 1;
    if (checking()) check_.begin(seen.first, seen.first + seen.kmax);
    note_.clear();
    return;
  }
  // The same run still going: only its counts move on, while replies and the start time stay.
  run_.sent = seen.sent;
  run_.total = seen.total;
  run_.kmax = seen.kmax;
}

void linkhealth::ended() {
  run_.sent = run_.total;
  run_.endedat = now_();
}

void linkhealth::countreply(const framebuffer& f) {
  if (frameclass(f[0]) != classcode::reply || f[1] != reply::block || framedatalength(f[0]) < 2)
    return;
  // Once the run has settled its result is fixed; replies arriving later leave it unchanged.
  if (run_.endedat && settled()) return;
  const int block = f[2];
  if (checking() && block == kKeyTableBlock) {
    ++run_.replies;
    // Only the codes the frame carries: a short reply leaves the rest unchecked.
    const int codes = std::clamp(framedatalength(f[0]) - 2, 0, kKeysPerReply);
    check_.replied(f[3], std::span(f).subspan(4, static_cast<size_t>(codes)));
  } else if (run_.kind == transfer::readkeys && block == kKeyTableBlock) {
    ++run_.replies;
    // Counts only keys up to kmax: with kmax 63 a reply based at 56 adds 8, one based at 60 adds
    // 4, one at 64 or beyond adds none.
    run_.keys += std::clamp(run_.kmax + 1 - f[3], 0, kKeysPerReply);
  } else if (run_.kind == transfer::readconfig && block <= kLastConfigBlock) {
    ++run_.replies;
  }
}

bool linkhealth::checking() const {
  return run_.kind == transfer::checkkeys || run_.kind == transfer::checkkey;
}

bool linkhealth::settled() const {
  if (!run_.endedat) return false;
  // A write expects no replies, so it settles as soon as it ends; reads settle when every reply
  // came or 500 ms after the end.
  return run_.kind == transfer::writekeys || run_.replies >= run_.total ||
         now_() - *run_.endedat >= kLateRepliesMs;
}

linkhealth::keyboard linkhealth::state() const {
  if (lost_) return keyboard::lost;
  if (!open_) return keyboard::notconnected;
  if (blockedsince_ && now_() - *blockedsince_ >= kBlockedMs) return keyboard::lineblocked;
  // With polls off only non-poll requests are timed, since nothing else asks the keyboard.
  const auto& clock = pollsoff_ ? askedsince_ : waitingsince_;
  if (clock && now_() - *clock >= kSilenceMs) return keyboard::noanswer;
  if (pollsoff_) return keyboard::pollingoff;
  // An open port that has not answered since it opened still reads as not connected.
  return lastgood_ ? keyboard::answering : keyboard::notconnected;
}

std::string linkhealth::porttext() const {
  if (!open_ && !refusal_.empty()) return refusal_;
  // After a loss the port name stays on show next to "Port lost".
  if (!open_ && !lost_) return "No port";
  return line_.empty() ? port_ : port_ + " \u00B7 " + line_;
}

std::string linkhealth::statetext() const {
  switch (state()) {
    case keyboard::answering:
      return "Answering";
    case keyboard::noanswer:
      return "No answer";
    case keyboard::lost:
      return "Port lost";
    case keyboard::lineblocked:
      return "Line blocked";
    case keyboard::pollingoff:
      return "Polling off (Test)";
    default:
      return "Not connected";
  }
}

std::string linkhealth::resulttext() const {
  switch (run_.kind) {
    case transfer::readkeys:
      if (run_.replies == 0) return "Read keys: no answer";
      return "Read " + std::to_string(run_.keys) + " keys";
    case transfer::writekeys:
      return "Wrote " + std::to_string(run_.total) + " keys";
    case transfer::checkkeys:
    case transfer::checkkey:
      return checkresult();
    case transfer::readconfig:
      if (run_.replies == 0) return "Read configuration: no answer";
      if (run_.replies >= run_.total) return "Read configuration";
      return outof("Read configuration:", run_.replies, run_.total) + " answered";
    default:
      return {};
  }
}

std::string linkhealth::checkwhat() const {
  if (run_.kind == transfer::checkkey) return "key " + std::to_string(run_.first);
  return std::to_string(run_.written) + (run_.written == 1 ? " key" : " keys");
}

// Whether the keyboard said anything since the write began tells a silent
// keyboard from one that only left the reads unanswered.
std::string linkhealth::checkresult() const {
  // The keyboard answered if its last good frame came at or after the run started; for a check
  // after a write, that is the write's start.
  const bool answered = lastgood_ && run_.startedat && *lastgood_ >= *run_.startedat;
  return checktext(checkwhat(), check_.result(), answered);
}

// A transfer on a closed link sends nothing, so only a note is shown then.
std::string linkhealth::transfertext() const {
  if (run_.kind == transfer::none) return note_;
  if (!open_) return {};
  if (settled()) return resulttext();
  switch (run_.kind) {
    case transfer::readkeys:
      return outof("Reading keys", run_.sent, run_.total);
    case transfer::writekeys:
      return outof("Writing keys", run_.sent, run_.total);
    case transfer::checkkeys:
      return outof("Checking keys", run_.sent, run_.total);
    case transfer::checkkey:
      return "Checking key " + std::to_string(run_.first);
    default:
      return outof("Reading configuration", run_.sent, run_.total);
  }
}

std::string linkhealth::text() const {
  std::string all = porttext() + "  |  " + statetext();
  const std::string keys = !keysunwritten_ ? ""
                           : keysedited_   ? "Keys changed, not written"
                                           : "Keys loaded, not written";
  // Empty parts are skipped, so no separators are doubled.
  for (const std::string& t : {transfertext(), keys, firmware_}) {
    if (!t.empty()) all += "  |  " + t;
  }
  return all;
}

}  // namespace kx90
