// The frame decoder: one small namer per command, each told only the data
// bytes that are really there, and each saying how many its layout has, so
// that bytes beyond it are told rather than passed over. The namers append to
// one text, so that a saved log of a million rows is not a million times a
// dozen small strings. Every byte of the frame is written as the rows write
// it, two upper-case hex digits; only counts are decimal.
#include "link/q9meaning.h"

#include <algorithm>
#include <string_view>

#include "link/protocol.h"
#include "text/cbsr.h"

namespace kx90 {

namespace {

constexpr std::string_view kUnknown = "unknown";
constexpr int kLedKeys = 22;  // the keys that carry an LED: bits 0-7, 0-7 and 0-5
constexpr std::size_t kAnyLength = static_cast<std::size_t>(-1);
constexpr std::size_t kMostChunk = 8;  // firmware bytes in one chunk

// The parts of a frame the namers look at.
struct parts {
  int kind = 0;  // the frame class
  uint8_t command = 0;
  std::span<const uint8_t> data;
};

// The text being written, with the few ways a field is put into it.
struct words {
  std::string& out;
  // How many data bytes the named layout has; the rest are extra.
  std::size_t layout = kAnyLength;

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
  words& hexbyte(unsigned b) {
    cbsr::appendhex(out, static_cast<uint8_t>(b));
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

// What block 1 of a read, bank 1 of a memory write, holds.
constexpr std::string_view kKeyTable = " (key table)";

void macrolock(words& w, uint8_t value) {
  w << " (macro lock), value ";
  w.hexbyte(value);
  if (value == memory::locked) w << " (locked)";
  if (value == memory::unlocked) w << " (unlocked)";
}

void memorywrite(words& w, std::span<const uint8_t> d) {
  w.layout = 3;
  if (d.size() < 3) return w.tooshort("memory write");
  w << "memory write: bank ";
  w.hexbyte(d[0]);
  if (d[0] == memory::keytable) w << kKeyTable;
  w << ", address ";
  w.hexbyte(d[1]);
  if (d[0] == memory::unitbank && d[1] == memory::macrolock) return macrolock(w, d[2]);
  w << ", value ";
  w.hexbyte(d[2]);
}

void configwrite(words& w, std::span<const uint8_t> d) {
  w.layout = 3;
  if (d.size() < 3) return w.tooshort("configuration write");
  w << "configuration write: bank ";
  w.hexbyte(d[0]) << ", address ";
  w.hexbyte(d[1]) << ", value ";
  w.hexbyte(d[2]);
}

void blockread(words& w, std::span<const uint8_t> d) {
  w.layout = 2;
  if (d.size() < 2) return w.tooshort("block read");
  w << "block read: block ";
  w.hexbyte(d[0]);
  if (d[0] == memory::keytable) w << kKeyTable;
  w << ", offset ";
  w.hexbyte(d[1]);
}

void download(words& w, std::span<const uint8_t> d) {
  w.layout = 1;
  if (d.empty()) return w.tooshort("download");
  switch (d[0]) {
    case downloadcode::enter:
      w << "enter download";
      break;
    case downloadcode::data:
      if (d.size() == 1) {
        w << "end of firmware";
      } else {
        w.layout = 1 + kMostChunk;
        const std::size_t carried = std::min(d.size() - 1, kMostChunk);
        w << "firmware chunk: ";
        w.number(static_cast<unsigned>(carried)) << (carried == 1 ? " byte" : " bytes");
      }
      break;
    case downloadcode::restart:
      w << "restart";
      break;
    case downloadcode::reset:
      w << "reset";
      break;
    default:
      w.layout = kAnyLength;
      w << kUnknown;
  }
}

void keyevent(words& w, std::span<const uint8_t> d) {
  w.layout = 2;
  if (d.size() < 2) return w.tooshort("key");
  w << "key ";
  w.hexbyte(d[0]);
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
      w.layout = 1;
      if (d.empty()) return w.tooshort("poll");
      w << "poll ";
      w.hexbyte(d[0]);
      break;
    case command::key:
      keyevent(w, d);
      break;
    case command::revisions:
      w.layout = 0;
      w << "revision request";
      break;
    case command::readmemory:
      blockread(w, d);
      break;
    case command::writememory:
      memorywrite(w, d);
      break;
    case command::writeconfig:
      configwrite(w, d);
      break;
    case command::download:
      download(w, d);
      break;
    default:
      w << kUnknown;
  }
}

void ledbytes(words& w, std::span<const uint8_t> d) {
  w.layout = 4;
  if (d.size() < 4) return w.tooshort("LED report");
  int lit = 0;
  for (int key = 0; key < kLedKeys; ++key) lit += (d[1 + key / 8] >> (key % 8)) & 1;
  if (lit == 0) return void(w << "LED report: no key lit");
  w << (lit == 1 ? "LED report: key " : "LED report: keys ");
  int listed = 0;
  for (int key = 0; key < kLedKeys; ++key) {
    if (!((d[1 + key / 8] >> (key % 8)) & 1)) continue;
    if (listed++) w << ", ";
    w.hexbyte(static_cast<unsigned>(key));
  }
  w << " lit";
}

void keyboardreport(words& w, std::span<const uint8_t> d) {
  if (d.empty()) return w.tooshort("display text");
  if (d[0] == ledreport) return ledbytes(w, d);
  w << "display line ";
  w.hexbyte(d[0]) << ": ";
  w.quoted(d.subspan(1));
}

void blockreply(words& w, std::span<const uint8_t> d) {
  w.layout = 10;
  if (d.size() < 10) return w.tooshort("block reply");
  w << "block reply: block ";
  w.hexbyte(d[0]);
  if (d[0] == memory::keytable) w << kKeyTable;
  w << ", base ";
  w.hexbyte(d[1]) << ", values ";
  w.hexrun(d.subspan(2, 8));
}

void revisions(words& w, std::span<const uint8_t> d) {
  w.layout = 10;
  if (d.size() < 10) return w.tooshort("revisions");
  w << "revisions: pcb ";
  w.hexrun(d.first(2)) << ", core ";
  w.hexrun(d.subspan(2, 4)) << ", main ";
  w.hexrun(d.subspan(6, 4));
}

// The keyboard's answers under the download command: its request for the next
// chunk, and other codes the program hears but does not act on.
void downloadreply(words& w, std::span<const uint8_t> d) {
  if (d.empty()) return void(w << "download reply, empty");
  if (d[0] == downloadcode::data) {
    w.layout = 1;
    return void(w << "chunk request");
  }
  w << "download reply: code ";
  w.hexbyte(d[0]) << ", not acted on";
}

// A frame of the program's own class and one of its request commands coming
// back: the line or the adapter echoes what was sent.
bool isecho(const parts& p) {
  if (p.kind != classcode::request) return false;
  for (uint8_t code : {command::download, command::writememory, command::readmemory,
                       command::revisions, command::key, command::poll, command::writeconfig})
    if (p.command == code) return true;
  return false;
}

void receivedmeaning(words& w, const parts& p) {
  if ((p.kind == classcode::request && p.command == reply::cyclic) || p.kind == classcode::cyclic)
    return void(w << "cyclic message");
  if (isecho(p)) {
    w << "echo: ";
    return sentmeaning(w, p);
  }
  if (p.kind != classcode::reply) return void(w << kUnknown);
  const auto d = p.data;
  switch (p.command) {
    case reply::ignored:
      w << "ignored reply";
      break;
    case reply::chunkrequest:
      downloadreply(w, d);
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

// Data bytes past what the named layout holds, written out so that they are seen.
void extrabytes(words& w, std::span<const uint8_t> data) {
  if (w.layout == kAnyLength || data.size() <= w.layout) return;
  const auto extra = data.subspan(w.layout);
  w << (extra.size() == 1 ? " (extra byte " : " (extra bytes ");
  w.hexrun(extra) << ")";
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
  extrabytes(w, p.data);
  if (!checksumright(frame)) w << " (bad checksum)";
}

std::string q9meaning(std::span<const uint8_t> bytes, direction dir) {
  std::string text;
  appendmeaning(text, bytes, dir);
  return text;
}

}  // namespace kx90
