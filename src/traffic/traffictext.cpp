// Texts of the traffic view.
#include "traffic/traffictext.h"

#include <cinttypes>
#include <cstdio>

namespace kx90 {

std::string timetext(uint64_t micros) {
  char text[40];
  std::snprintf(text, sizeof text, "+%" PRIu64 ".%03u s", micros / 1000000,
                static_cast<unsigned>(micros / 1000 % 1000));
  return text;
}

std::string secondstext(uint64_t micros) {
  std::string text;
  appendseconds(text, micros);
  return text;
}

// Digits by hand: a saved log formats a million of these.
void appendseconds(std::string& out, uint64_t micros) {
  char digits[32];
  char* p = digits + sizeof digits;
  for (int i = 0; i < 6; ++i, micros /= 10) *--p = static_cast<char>('0' + micros % 10);
  *--p = '.';
  do {
    *--p = static_cast<char>('0' + micros % 10);
    micros /= 10;
  } while (micros);
  out.append(p, digits + sizeof digits);
}

std::string groupeddigits(uint64_t value) {
  std::string digits = std::to_string(value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return digits;
}

std::string pausedtitle(uint64_t waiting) {
  return "Q9 Communications View \u2014 paused, " + groupeddigits(waiting) + " new";
}

std::string headerline(const std::string& port, std::time_t when) {
  // A port name is outside text: nothing in it may break the line.
  std::string name;
  for (char c : port) name += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  std::tm local{};
  char date[40] = "";
  if (localtime_r(&when, &local)) std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
  return "Q9 traffic on port " + name + ", saved " + date;
}

}  // namespace kx90
