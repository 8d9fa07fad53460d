// The protocol's vocabulary, each name given once: frame classes, the codes
// of requests and replies, the download's sub-codes, key states and the LED
// report; with the checksum and the builder of the frames the program sends.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "link/frame.h"

namespace kx90 {

// The most data bytes a header can count, and the longest frame they make.
inline constexpr int kMaxData = 15;
inline constexpr int kLongestFrame = kMaxData + 3;

// Frame classes, the upper four bits of a header.
namespace classcode {
// Every frame the program sends; from the keyboard, its cyclic message.
inline constexpr int request = 0;
inline constexpr int reply = 1;   // what the keyboard answers and reports
inline constexpr int cyclic = 6;  // the keyboard's own cyclic traffic
}  // namespace classcode

// The command bytes of the requests the program sends.
namespace command {
inline constexpr uint8_t download = 0xB0;
inline constexpr uint8_t writememory = 0xB1;
inline constexpr uint8_t readmemory = 0xB2;
inline constexpr uint8_t revisions = 0xB3;
inline constexpr uint8_t key = 0xB8;
inline constexpr uint8_t poll = 0xB9;
inline constexpr uint8_t writeconfig = 0xBC;
}  // namespace command

// The command bytes of what the keyboard sends.
namespace reply {
inline constexpr uint8_t ignored = 0x01;       // class 1: never acted on nor listed
inline constexpr uint8_t cyclic = 0x11;        // class 0
inline constexpr uint8_t chunkrequest = 0xB0;  // with data byte 0 downloadcode::data
inline constexpr uint8_t block = 0xB2;         // block, base, eight values
inline constexpr uint8_t revisions = 0xB3;     // ten revision bytes
inline constexpr uint8_t report = 0xB9;        // the LED report or a display line
}  // namespace reply

// Data byte 0 of a report that carries the LED bytes; any other value is the
// number of the display line the text is for.
inline constexpr uint8_t ledreport = 0x0A;

// Data byte 0 of a download frame.
namespace downloadcode {
inline constexpr uint8_t enter = 0x00;
inline constexpr uint8_t data = 0x01;  // a chunk, the end frame, and the keyboard's request
inline constexpr uint8_t restart = 0x04;
inline constexpr uint8_t reset = 0x05;
}  // namespace downloadcode

// Areas of keyboard memory: the block a read names, the bank a memory write
// names.
namespace memory {
inline constexpr uint8_t keytable = 1;  // block and bank 1: one command code per key
inline constexpr uint8_t unitbank = 2;  // the bank holding what block 0 returns
// The address in the unit bank of the macro lock: 0 locked, 1 unlocked.
inline constexpr uint8_t macrolock = 16;
inline constexpr uint8_t locked = 0;
inline constexpr uint8_t unlocked = 1;
}  // namespace memory

// Data byte 1 of a key frame.
namespace keystate {
inline constexpr uint8_t press = 0x00;
inline constexpr uint8_t release = 0x01;
}  // namespace keystate

// The low eight bits of the sum of bytes: a frame's last byte is this sum of
// the bytes before it. Inline, since the frame cutter runs it on every
// candidate frame of the ring.
inline uint8_t checksum(std::span<const uint8_t> bytes) {
  uint8_t sum = 0;
  for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
  return sum;
}
// Appends the checksum of what f holds so far.
void appendsum(frame& f);

// A frame the program sends: class 0, so its header is the number of data
// bytes, then the command, the data and the checksum. Data beyond the 15
// bytes a header can count is left out.
frame buildframe(uint8_t code, std::span<const uint8_t> data);
inline frame buildframe(uint8_t code, std::initializer_list<uint8_t> data) {
  return buildframe(code, std::span(data.begin(), data.size()));
}

}  // namespace kx90
