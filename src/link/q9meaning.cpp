// The frame decoder: one small namer per command, each told only the data
// bytes that are really there.
#include "link/q9meaning.h"

#include "link/frame.h"

namespace kx90 {

namespace {

constexpr const char* kUnknown = "unknown";
constexpr uint8_t kLedReport = 0x0A;
constexpr int kLedKeys = 22;  // the keys that carry an LED: bits 0-7, 0-7 and 0-5

// The parts of a frame the namers look at.
struct parts {
  int kind = 0;  // the frame class
  uint8_t command = 0;
  std::span<const uint8_t> data;
};

std::string hexbyte(uint8_t b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[b >> 4], kDigits[b & 15]};
}

std::string hexrun(std::span<const uint8_t> bytes) {
  std::string text;
  for (uint8_t b : bytes) {
    if (!text.empty()) text += ' ';
    text += hexbyte(b);
  }
  return text;
}

std::string number(uint8_t b) {
  return std::to_string(b);
}

std::string tooshort(const char* name) {
  return std::string(name) + ", too short";
}

// Display bytes as a quoted text; anything but printable ASCII is escaped so
// that the meaning stays one plain line.
std::string quoted(std::span<const uint8_t> bytes) {
  std::string text = "\"";
  for (uint8_t b : bytes) {
    if (b == '"' || b == '\\') {
      text += '\\';
      text += static_cast<char>(b);
    } else if (b >= 0x20 && b < 0x7F) {
      text += static_cast<char>(b);
    } else {
      text += "\\x" + hexbyte(b);
    }
  }
  return text + "\"";
}

std::string bankwrite(const char* name, std::span<const uint8_t> d) {
  if (d.size() < 3) return tooshort(name);
  return std::string(name) + ": bank " + number(d[0]) + ", address " + number(d[1]) + ", value " +
         number(d[2]);
}

std::string download(std::span<const uint8_t> d) {
  if (d.empty()) return tooshort("download");
  switch (d[0]) {
    case 0x00:
      return "enter download";
    case 0x01:
      return d.size() == 1 ? "end of firmware"
                           : "firmware chunk: " + std::to_string(d.size() - 1) + " bytes";
    case 0x04:
      return "restart";
    case 0x05:
      return "reset";
    default:
      return kUnknown;
  }
}

std::string keyevent(std::span<const uint8_t> d) {
  if (d.size() < 2) return tooshort("key");
  const std::string key = "key " + number(d[0]);
  if (d[1] == 0x00) return key + " press";
  if (d[1] == 0x01) return key + " release";
  return key + " state " + hexbyte(d[1]);
}

std::string sentmeaning(const parts& p) {
  if (p.kind != 0) return kUnknown;
  const auto d = p.data;
  switch (p.command) {
    case 0xB9:
      return d.empty() ? tooshort("poll") : "poll " + number(d[0]);
    case 0xB8:
      return keyevent(d);
    case 0xB3:
      return "revision request";
    case 0xB2:
      if (d.size() < 2) return tooshort("block read");
      return "block read: block " + number(d[0]) + ", offset " + number(d[1]);
    case 0xB1:
      return bankwrite("memory write", d);
    case 0xBC:
      return bankwrite("configuration write", d);
    case 0xB0:
      return download(d);
    default:
      return kUnknown;
  }
}

std::string ledreport(std::span<const uint8_t> d) {
  if (d.size() < 4) return tooshort("LED report");
  std::string keys;
  int lit = 0;
  for (int key = 0; key < kLedKeys; ++key) {
    if (!((d[1 + key / 8] >> (key % 8)) & 1)) continue;
    keys += (lit++ ? ", " : " ") + std::to_string(key);
  }
  if (lit == 0) return "LED report: no key lit";
  return std::string("LED report: ") + (lit == 1 ? "key" : "keys") + keys + " lit";
}

std::string keyboardreport(std::span<const uint8_t> d) {
  if (d.empty()) return tooshort("display text");
  if (d[0] == kLedReport) return ledreport(d);
  return "display line " + number(d[0]) + ": " + quoted(d.subspan(1));
}

std::string blockreply(std::span<const uint8_t> d) {
  if (d.size() < 10) return tooshort("block reply");
  return "block reply: block " + number(d[0]) + ", base " + number(d[1]) + ", values " +
         hexrun(d.subspan(2, 8));
}

std::string revisions(std::span<const uint8_t> d) {
  if (d.size() < 10) return tooshort("revisions");
  return "revisions: pcb " + hexrun(d.first(2)) + ", core " + hexrun(d.subspan(2, 4)) + ", main " +
         hexrun(d.subspan(6, 4));
}

std::string receivedmeaning(const parts& p) {
  if ((p.kind == 0 && p.command == 0x11) || p.kind == 6) return "cyclic message";
  if (p.kind != 1) return kUnknown;
  const auto d = p.data;
  switch (p.command) {
    case 0x01:
      return "ignored reply";
    case 0xB0:
      return !d.empty() && d[0] == 0x01 ? "chunk request" : kUnknown;
    case 0xB2:
      return blockreply(d);
    case 0xB3:
      return revisions(d);
    case 0xB9:
      return keyboardreport(d);
    default:
      return kUnknown;
  }
}

bool checksumright(std::span<const uint8_t> frame) {
  uint8_t sum = 0;
  for (uint8_t b : frame.first(frame.size() - 1)) sum = static_cast<uint8_t>(sum + b);
  return sum == frame.back();
}

}  // namespace

std::string q9meaning(std::span<const uint8_t> bytes, direction dir) {
  const std::size_t n = bytes.empty() ? 0 : static_cast<std::size_t>(framedatalength(bytes[0]));
  if (bytes.size() < n + 3) return std::string(kUnknown) + " (cut short)";
  const auto frame = bytes.first(n + 3);
  parts p;
  p.kind = frameclass(frame[0]);
  p.command = frame[1];
  p.data = frame.subspan(2, n);
  const std::string name = dir == direction::sent ? sentmeaning(p) : receivedmeaning(p);
  return checksumright(frame) ? name : name + " (bad checksum)";
}

}  // namespace kx90
