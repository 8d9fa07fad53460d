// Text helpers shared by every reader of tab-separated lines and by every
// place that shows protocol bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kx90::cbsr {

// Returns the first tab-separated field, trimmed of surrounding white space,
// and leaves the rest (untrimmed) in s. Without a tab the whole of s comes
// back untouched and s becomes empty.
std::string splittab(std::string& s);

// Returns the text before the first blank and leaves the text after it in s.
// Without a blank the result is empty and s is unchanged.
std::string splitspace(std::string& s);

// Two upper-case hexadecimal digits.
std::string byte2hex(uint8_t b);
// The same two digits, appended to out.
void appendhex(std::string& out, uint8_t b);
// Each byte as its two digits followed by a blank ("0A B9 "), appended to
// out: how protocol bytes are shown wherever they are shown.
void appendhex(std::string& out, std::span<const uint8_t> bytes);

}  // namespace kx90::cbsr
