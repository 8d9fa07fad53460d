// The frame decoder: one small namer per command, each told only the data
// bytes that are really there. The namers append to one text, so that a
// saved log of a million rows is not a million times a dozen small strings.
#include "link/q9meaning.h"

#include <string_view>

#include "link/protocol.h"
#include "text/cbsr.h"

namespace kx90 {

namespace {

constexpr std::string_view kUnknown = "unknown";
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
    cbsr::appendhex(out, b);
    return *this;
  }
  // Hex pairs between blanks, none after the last.
  words& hexrun(std::span<const uint8_t> bytes) {
    cbsr::appendhex(out, bytes);
    if (!bytes.empty()) out.pop_back();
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
    case downloadcode::enter:
      w << "enter download";
      break;
    case downloadcode::data:
      if (d.size() == 1) {
        w << "end of firmware";
      } else {
        w << "firmware chunk: ";
        w.number(static_cast<unsigned>(d.size() - 1)) << " bytes";
      }
      break;
    case downloadcode::restart:
      w << "restart";
      break;
    case downloadcode::reset:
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
  if (d[1] == keystate::press) {
    w << " press";
  } else if (d[1] == keystate::release) {
    w << " release";
  } else {
    w << " state ";
    w.hexbyte(d[1]);
  }
}

void sentmeaning(words& w, const parts& p) {
  if (p.kind != classcode::request) return void(w << kUnknown);
  const auto d = p.data;
  switch (p.command) {
    case command::poll:
      if (d.empty()) return w.tooshort("poll");
      w << "poll ";
      w.number(d[0]);
      break;
    case command::key:
      keyevent(w, d);
      break;
    case command::revisions:
      w << "revision request";
      break;
    case command::readmemory:
      if (d.size() < 2) return w.tooshort("block read");
      w << "block read: block ";
      w.number(d[0]) << ", offset ";
      w.number(d[1]);
      break;
    case command::writememory:
      bankwrite(w, "memory write", d);
      break;
    case command::writeconfig:
      bankwrite(w, "configuration write", d);
      break;
    case command::download:
      download(w, d);
      break;
    default:
      w << kUnknown;
  }
}

void ledbytes(words& w, std::span<const uint8_t> d) {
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
  if (d[0] == ledreport) return ledbytes(w, d);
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
  if ((p.kind == classcode::request && p.command == reply::cyclic) || p.kind == classcode::cyclic)
    return void(w << "cyclic message");
  if (p.kind != classcode::reply) return void(w << kUnknown);
  const auto d = p.data;
  switch (p.command) {
    case reply::ignored:
      w << "ignored reply";
      break;
    case reply::chunkrequest:
      w << (!d.empty() && d[0] == downloadcode::data ? "chunk request" : kUnknown);
      break;
    case reply::block:
      blockreply(w, d);
      break;
    case reply::revisions:
      revisions(w, d);
      break;
    case reply::report:
      keyboardreport(w, d);
      break;
    default:
      w << kUnknown;
  }
}

bool checksumright(std::span<const uint8_t> frame) {
  return checksum(frame.first(frame.size() - 1)) == frame.back();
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
