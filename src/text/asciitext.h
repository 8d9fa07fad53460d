// Text read as ASCII whatever the locale: names compared without regard to
// case, and the numbers that fields of the program's files start with.
#pragma once

#include <cstdint>
#include <string_view>

namespace kx90 {

// An ASCII capital as its small letter; every other byte unchanged.
char lowerascii(char c);

// Equal when the texts differ at most in the case of ASCII letters; every
// other byte (UTF-8 included) compares as itself. The locale plays no part,
// so "i" and "I" match under a Turkish locale too.
bool sametext(std::string_view a, std::string_view b);

// s without the blanks it starts with.
std::string_view pastblanks(std::string_view s);

// The optional sign and the run of decimal digits at the very start of s.
struct signeddigits {
  bool negative = false;
  std::string_view digits;
};
signeddigits leadingdigits(std::string_view s);

// The leading "[sign]digits" of s as a 32-bit number: 0 when s does not
// start with one (a blank first gives 0 too), clamped to the 32-bit range
// however many digits follow.
int32_t leadingnumber(std::string_view s);

}  // namespace kx90
