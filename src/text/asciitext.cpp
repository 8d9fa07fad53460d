// ASCII comparison and leading numbers, written out by hand so that
// neither depends on the locale.
#include "text/asciitext.h"

#include <algorithm>
#include <limits>

namespace kx90 {

namespace {

bool isdecimal(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

char lowerascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sametext(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return lowerascii(x) == lowerascii(y); });
}

std::string_view pastblanks(std::string_view s) {
  // Only the space character counts as a blank, not tabs. An empty or all-blank s makes
  // find_first_not_of return npos, which min turns into s.size(), so the result is an empty view.
  return s.substr(std::min(s.find_first_not_of(' '), s.size()));
}

signeddigits leadingdigits(std::string_view s) {
  signeddigits n;
  size_t i = 0;
  // A sign is taken only at index 0, so "+" alone or "-x" gives empty digits and a result of 0.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) n.negative = s[i++] == '-';
  const size_t end = std::find_if_not(s.begin() + i, s.end(), isdecimal) - s.begin();
  n.digits = s.substr(i, end - i);
  return n;
}

int32_t leadingnumber(std::string_view s) {
  const signeddigits n = leadingdigits(s);
  // A negative number may reach 2147483648, which fits in int64_t. "-99999999999" stays at that
  // limit and is negated to INT32_MIN.
  const int64_t limit = n.negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : std::numeric_limits<int32_t>::max();
  int64_t magnitude = 0;
  // Clamping after every digit keeps magnitude * 10 inside int64_t however long the run of digits
  // is.
  for (const char c : n.digits) magnitude = std::min(limit, magnitude * 10 + (c - '0'));
  return static_cast<int32_t>(n.negative ? -magnitude : magnitude);
}

}  // namespace kx90
