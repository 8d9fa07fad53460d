// The frame decoder: one small namer per command, each told only the data
// bytes that are really there. The namers append to one text, so that a
// saved log of a million rows is not a million times a dozen small strings.
#include "link/q9meaning.h"

#include <string_view>

#include "link/frame.h"

namespace kx90 {

namespace {

constexpr std::string_view kUnknown = "unknown";
constexpr uint8_t kLedReport = 0x0A;
constexpr int kLedKeys = 22;  // the keys that carry an LED: bits 0-7, 0-7 and 0-5

// The parts of a frame the namers look at.
struct parts {
  int kind = 0;  // the frame class
  uint8_t command = 0;
  std::span<const uint8_t> data;
};

// The text being written, with the few ways a field is put into it.
struct words {
  std::string& out;

  words& operator<<(std::string_view text) {
    out += text;
    return *this;
  }
  words& number(unsigned value) {
    char digits[12];
    char* p = digits + sizeof digits;
    do {
      *--p = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value);
    out.append(p, digits + sizeof digits);
    return *this;
  }
  words& hexbyte(uint8_t b) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
    return *this;
  }
  words& hexrun(std::span<const uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (i) out += ' ';
      hexbyte(bytes[i]);
    }
    return *this;
  }
  // Display bytes as a quoted text; anything but printable ASCII is escaped
  // so that the meaning stays one plain line.
  words& quoted(std::span<const uint8_t> bytes) {
    out += '"';
    std::size_t i = 0;
    while (i < bytes.size()) {
      std::size_t plain = i;
      while (plain < bytes.size() && isplain(bytes[plain])) ++plain;
      out.append(reinterpret_cast<const char*>(bytes.data() + i), plain - i);
      if (plain == bytes.size()) break;
      escape(bytes[plain]);
      i = plain + 1;
    }
    out += '"';
    return *this;
  }
  static bool isplain(uint8_t b) { return b >= 0x20 && b < 0x7F && b != '"' && b != '\\'; }
  void escape(uint8_t b) {
    out += '\\';
    if (b == '"' || b == '\\') {
      out += static_cast<char>(b);
      return;
    }
    out += 'x';
    hexbyte(b);
  }
  void tooshort(std::string_view name) { *this << name << ", too short"; }
};

void bankwrite(words& w, std::string_view name, std::span<const uint8_t> d) {
  if (d.size() < 3) return w.tooshort(name);
  w << name << ": bank ";
  w.number(d[0]) << ", address ";
  w.number(d[1]) << ", value ";
  w.number(d[2]);
}

void download(words& w, std::span<const uint8_t> d) {
  if (d.empty()) return w.tooshort("download");
  switch (d[0]) {
    case 0x00:
      w << "enter download";
      break;
    case 0x01:
      if (d.size() == 1) {
        w << "end of firmware";
      } else {
        w << "firmware chunk: ";
        w.number(static_cast<unsigned>(d.size() - 1)) << " bytes";
      }
      break;
    case 0x04:
      w << "restart";
      break;
    case 0x05:
      w << "reset";
      break;
    default:
      w << kUnknown;
  }
}

void keyevent(words& w, std::span<const uint8_t> d) {
  if (d.size() < 2) return w.tooshort("key");
  w << "key ";
  w.number(d[0]);
  if (d[1] == 0x00) {
    w << " press";
  } else if (d[1] == 0x01) {
    w << " release";
  } else {
    w << " state ";
    w.hexbyte(d[1]);
  }
}

void sentmeaning(words& w, const parts& p) {
  if (p.kind != 0) return void(w << kUnknown);
  const auto d = p.data;
  switch (p.command) {
    case 0xB9:
      if (d.empty()) return w.tooshort("poll");
      w << "poll ";
      w.number(d[0]);
      break;
    case 0xB8:
      keyevent(w, d);
      break;
    case 0xB3:
      w << "revision request";
      break;
    case 0xB2:
      if (d.size() < 2) return w.tooshort("block read");
      w << "block read: block ";
      w.number(d[0]) << ", offset ";
      w.number(d[1]);
      break;
    case 0xB1:
      bankwrite(w, "memory write", d);
      break;
    case 0xBC:
      bankwrite(w, "configuration write", d);
      break;
    case 0xB0:
      download(w, d);
      break;
    default:
      w << kUnknown;
  }
}

void ledreport(words& w, std::span<const uint8_t> d) {
  if (d.size() < 4) return w.tooshort("LED report");
  int lit = 0;
  for (int key = 0; key < kLedKeys; ++key) lit += (d[1 + key / 8] >> (key % 8)) & 1;
  if (lit == 0) return void(w << "LED report: no key lit");
  w << (lit == 1 ? "LED report: key " : "LED report: keys ");
  int listed = 0;
  for (int key = 0; key < kLedKeys; ++key) {
    if (!((d[1 + key / 8] >> (key % 8)) & 1)) continue;
    if (listed++) w << ", ";
    w.number(static_cast<unsigned>(key));
  }
  w << " lit";
}

void keyboardreport(words& w, std::span<const uint8_t> d) {
  if (d.empty()) return w.tooshort("display text");
  if (d[0] == kLedReport) return ledreport(w, d);
  w << "display line ";
  w.number(d[0]) << ": ";
  w.quoted(d.subspan(1));
}

void blockreply(words& w, std::span<const uint8_t> d) {
  if (d.size() < 10) return w.tooshort("block reply");
  w << "block reply: block ";
  w.number(d[0]) << ", base ";
  w.number(d[1]) << ", values ";
  w.hexrun(d.subspan(2, 8));
}

void revisions(words& w, std::span<const uint8_t> d) {
  if (d.size() < 10) return w.tooshort("revisions");
  w << "revisions: pcb ";
  w.hexrun(d.first(2)) << ", core ";
  w.hexrun(d.subspan(2, 4)) << ", main ";
  w.hexrun(d.subspan(6, 4));
}

void receivedmeaning(words& w, const parts& p) {
  if ((p.kind == 0 && p.command == 0x11) || p.kind == 6) return void(w << "cyclic message");
  if (p.kind != 1) return void(w << kUnknown);
  const auto d = p.data;
  switch (p.command) {
    case 0x01:
      w << "ignored reply";
      break;
    case 0xB0:
      w << (!d.empty() && d[0] == 0x01 ? "chunk request" : kUnknown);
      break;
    case 0xB2:
      blockreply(w, d);
      break;
    case 0xB3:
      revisions(w, d);
      break;
    case 0xB9:
      keyboardreport(w, d);
      break;
    default:
      w << kUnknown;
  }
}

bool checksumright(std::span<const uint8_t> frame) {
  uint8_t sum = 0;
  for (uint8_t b : frame.first(frame.size() - 1)) sum = static_cast<uint8_t>(sum + b);
  return sum == frame.back();
}

}  // namespace

void appendmeaning(std::string& out, std::span<const uint8_t> bytes, direction dir) {
  words w{out};
  const std::size_t n = bytes.empty() ? 0 : static_cast<std::size_t>(framedatalength(bytes[0]));
  if (bytes.size() < n + 3) return void(w << kUnknown << " (cut short)");
  const auto frame = bytes.first(n + 3);
  parts p;
  p.kind = frameclass(frame[0]);
  p.command = frame[1];
  p.data = frame.subspan(2, n);
  dir == direction::sent ? sentmeaning(w, p) : receivedmeaning(w, p);
  if (!checksumright(frame)) w << " (bad checksum)";
}

std::string q9meaning(std::span<const uint8_t> bytes, direction dir) {
  std::string text;
  appendmeaning(text, bytes, dir);
  return text;
}

}  // namespace kx90
