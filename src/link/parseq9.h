// The dispatcher of received frames: classifies each good frame by class and
// command, hands its payload to the part of the program that owns it, and
// decides whether the traffic view lists it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "link/frame.h"
#include "link/q9sr.h"
#include "link/roads.h"

namespace kx90 {

// Those who receive what the keyboard reports.
class q9consumer {
 public:
  virtual ~q9consumer() = default;
  virtual void UpdLED() = 0;
  // False when the panel has no cell for the line: the frame's handling
  // ends there and it is not listed.
  virtual bool lcddata(int line, const std::string& text) = 0;
  // Macro keys on the panel; settag is called only for 0 <= idx < count.
  virtual int macrokeycount() const = 0;
  virtual void settag(int idx, int32_t code) = 0;
  virtual void pcbrev(const std::string& text) = 0;
  virtual void corerev(const std::string& text) = 0;
  virtual void mainrev(const std::string& text) = 0;
  virtual void rxdatarq() = 0;
};

// Whether the traffic view lists the frame, told once its payload is stored
// and before a chunk request is answered, so the request is listed before
// the chunk that answers it.
using q9verdict = std::function<void(bool listed)>;

// What became of a frame the verdict does not tell: a display line with no
// cell on the panel is not listed, and is not what the keyboard meant either.
enum class dispatched { handled, nocell };

// Throws std::out_of_range for a block slice that runs past a configuration
// block; the values before it stay stored and no verdict is told.
dispatched parseq9(q9sr& sr, q9consumer& consumer, const framebuffer& f, const q9verdict& verdict);

// The dispatcher's place on the incoming road: every good frame that arrives
// is dispatched to the consumer, and the verdict told on the same road, with
// the frame's time; a display line with no cell is told as such after its
// verdict. A frame the dispatcher fails on is told as rejected, and the error
// goes on to whoever delivered the frame.
class dispatcher {
 public:
  dispatcher(q9sr& sr, q9consumer& consumer, incoming& road);

 private:
  fanout<arrival>::subscription arrived_;
};

}  // namespace kx90
