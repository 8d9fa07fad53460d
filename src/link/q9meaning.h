// What a frame means, in words: the decoder behind the traffic view's
// meanings, from a frame's bytes and the way it travelled.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kx90 {

enum class direction : uint8_t { sent, received };

// The meaning of the frame at the start of bytes (header, command, data,
// checksum), with its fields; "unknown" for frames the protocol has no name
// for. Reads nothing beyond bytes, whatever its header claims, and returns
// printable ASCII only (text bytes from the keyboard are escaped).
std::string q9meaning(std::span<const uint8_t> bytes, direction dir);
// The same, appended to out.
void appendmeaning(std::string& out, std::span<const uint8_t> bytes, direction dir);

}  // namespace kx90
