// The seam to the machine's serial ports: list them, open one with fixed
// line settings, move bytes, and learn when data arrives or the port dies.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace kx90 {

enum class parity { none, even, odd };

struct linesettings {
  int baud = 38400;
  int databits = 8;
  kx90::parity parity = parity::odd;
  int stopbits = 2;
  bool xonxoff = false;
  bool rtscts = false;
  bool dtrdsr = false;
  bool operator==(const linesettings&) const = default;
};

// What the system knows of a port beside its name; empty where it knows nothing.
struct portinfo {
  std::string name;
  std::string description;
  std::string serialnumber;
};

class serialservice {
 public:
  virtual ~serialservice() = default;

  // Enumerates the ports now; later index-based calls refer to this list.
  virtual std::vector<std::string> portnames() = 0;
  // Name of entry index of the last enumeration, "" when there is none.
  virtual std::string portname(int index) const = 0;
  // Entry index of the last enumeration with its description and serial number.
  virtual portinfo info(int index) const { return {portname(index), {}, {}}; }

  virtual void setlinesettings(const linesettings& settings) = 0;
  virtual bool open(int index) = 0;
  virtual void close() = 0;
  virtual bool isopen() const = 0;
  // Why the last open failed, in words for the user; "" when unknown.
  virtual std::string openfailure() const { return {}; }
  // The same in a few words for the status line ("permission denied"); "" when unknown.
  virtual std::string openreason() const { return {}; }

  virtual void write(std::span<const uint8_t> bytes) = 0;
  // Everything that has arrived and not been read yet; possibly nothing.
  virtual std::vector<uint8_t> readall() = 0;
  // When the bytes readall returns now were taken off the line, in
  // programmicros; a service that cannot tell says now.
  virtual uint64_t readmicros() const { return programmicros(); }

  // Called on the event thread when bytes are waiting to be read.
  virtual void ondataavailable(std::function<void()> handler) = 0;
  // Called when an open port failed and was closed by the service.
  virtual void onlost(std::function<void()> handler) = 0;
  // Called with true when written bytes wait because the line takes none
  // (flow control, a full adapter), and with false once it takes them again.
  virtual void onblocked(std::function<void(bool)> handler) { (void)handler; }
};

}  // namespace kx90
