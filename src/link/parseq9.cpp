// Dispatch rules for received frames.
#include "link/parseq9.h"

#include <exception>
#include <stdexcept>

#include "link/protocol.h"
#include "text/cbsr.h"

namespace kx90 {

namespace {

constexpr int kKeyTableSize = 64;

struct rule {
  bool echo = true;
  bool chunkrequest = false;
  bool nocell = false;
};

// Data byte i of the frame; the buffer is fixed, so a short frame yields the
// stale bytes of earlier ones rather than reading past the end.
uint8_t data(const framebuffer& f, int i) {
  return f.at(2 + i);
}

void blockslice(q9sr& sr, q9consumer& consumer, const framebuffer& f) {
  const int block = data(f, 0);
  const int base = data(f, 1);
  for (int i = 0; i < 8; ++i) {
    // The base byte gives the first index: base 56 fills indices 56 to 63.
    const int idx = base + i;
    const uint8_t value = data(f, 2 + i);
    switch (block) {
      case 0:
        // at() throws std::out_of_range once idx passes the block, after the values before it have
        // been stored.
        sr.uconfig.at(idx) = value;
        break;
      case 1:
        // Codes past the table or past the panel's macro keys are dropped, which keeps settag
        // within its stated range.
        if (idx < kKeyTableSize && idx < consumer.macrokeycount()) consumer.settag(idx, value);
        break;
      case 2:
        sr.bconfig.at(idx) = value;
        break;
      case 3:
        sr.usbconfig.at(idx) = value;
        sr.goodconfig = true;
        break;
      default:
        break;
    }
  }
}

// Data bytes first to last, each as two hex digits and a blank.
std::string hexrun(const framebuffer& f, int first, int last) {
  std::string text;
  cbsr::appendhex(text, std::span(f).subspan(2 + first, last - first + 1));
  return text;
}

void revisions(q9consumer& consumer, const framebuffer& f) {
  consumer.pcbrev("pcb rev - " + hexrun(f, 0, 1));
  consumer.corerev("core rev - " + hexrun(f, 2, 5));
  consumer.mainrev("main rev - " + hexrun(f, 6, 9));
}

void ledupdate(q9sr& sr, q9consumer& consumer, const framebuffer& f) {
  bool changed = false;
  for (int k = 0; k < 3; ++k) {
    const uint8_t b = data(f, 1 + k);
    if (b != sr.leddata[k]) {
      sr.leddata[k] = b;
      changed = true;
    }
  }
  // The consumer hears of the LEDs only when one of the three bytes changed.
  if (changed) consumer.UpdLED();
}

bool displaytext(q9consumer& consumer, const framebuffer& f) {
  const int n = framedatalength(f[0]);
  std::string text;
  // Byte 0 is the line number and the rest its text: 5 data bytes give 4 characters.
  for (int i = 1; i <= n - 1; ++i) text += static_cast<char>(data(f, i));
  return consumer.lcddata(data(f, 0), text);
}

rule classone(q9sr& sr, q9consumer& consumer, const framebuffer& f) {
  const uint8_t d0 = data(f, 0);
  switch (f[1]) {
    case reply::ignored:
      return {.echo = false};
    case reply::chunkrequest:
      // Every chunk request is listed; only one with data byte 0 equal to downloadcode::data asks
      // for the next chunk.
      return {.chunkrequest = d0 == downloadcode::data};
    case reply::block:
      blockslice(sr, consumer, f);
      return {};
    case reply::revisions:
      revisions(consumer, f);
      return {};
    case reply::report:
      if (d0 == ledreport) {
        ledupdate(sr, consumer, f);
      } else if (!displaytext(consumer, f)) {
        // A display line the panel has no cell for is neither listed nor counted as handled.
        return {.echo = false, .nocell = true};
      }
      // LED reports and display lines are listed only while cyclic traffic is shown.
      return {.echo = sr.showcyclic};
    default:
      return {};
  }
}

rule apply(q9sr& sr, q9consumer& consumer, const framebuffer& f) {
  switch (frameclass(f[0])) {
    case classcode::request:
      // From the keyboard, class 0 carries its cyclic message, which is listed like cyclic
      // traffic; any other class 0 frame is listed.
      return {.echo = f[1] == reply::cyclic ? sr.showcyclic : true};
    case classcode::reply:
      return classone(sr, consumer, f);
    case classcode::cyclic:
      return {.echo = sr.showcyclic};
    default:
      return {};
  }
}

}  // namespace

dispatched parseq9(q9sr& sr, q9consumer& consumer, const framebuffer& f, const q9verdict& verdict) {
  const rule r = apply(sr, consumer, f);
  // Told before the chunk request is acted on, so the request is listed ahead of its chunk; an
  // empty verdict function is skipped.
  if (verdict) verdict(r.echo);
  if (r.chunkrequest) consumer.rxdatarq();
  return r.nocell ? dispatched::nocell : dispatched::handled;
}

namespace {

// The error in a few words for the traffic view; the application's handler
// still gets the error itself.
std::string_view failuretext(const std::exception_ptr& failure) {
  try {
    // Rethrowing is how the type behind an exception_ptr is learned; the returned views point at
    // string literals, which last for the whole program.
    std::rethrow_exception(failure);
  } catch (const std::out_of_range&) {
    return "out of range";
  } catch (...) {
    return "failed";
  }
}

}  // namespace

dispatcher::dispatcher(q9sr& sr, q9consumer& consumer, incoming& road) {
  // sr, consumer and road are captured by reference, so all three must outlive this subscription.
  arrived_ = road.listen([&sr, &consumer, &road](const arrival& a) {
    // Only frame arrivals are dispatched; the verdict, nocell and rejected arrivals this listener
    // tells are not.
    if (a.what != arrival::kind::frame) return;
    const framebuffer& f = *a.f;
    const uint64_t at = a.micros;
    try {
      const auto outcome = parseq9(
          sr, consumer, f, [&](bool listed) { road.tell(arrival::verdict(listed, f, at)); });
      if (outcome == dispatched::nocell) road.tell(arrival::of(arrival::kind::nocell, f, at));
    } catch (...) {
      arrival rejected = arrival::of(arrival::kind::rejected, f, at);
      rejected.error = failuretext(std::current_exception());
      road.tell(rejected);
      // Rethrown after the rejection is told, so whoever delivered the frame still gets the error.
      throw;
    }
  });
}

}  // namespace kx90
