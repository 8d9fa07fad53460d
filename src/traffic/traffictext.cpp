// Texts of the traffic view.
#include "traffic/traffictext.h"

#include <cinttypes>
#include <cstdio>

namespace kx90 {

std::string timetext(uint64_t micros) {
  char text[40];
  // Whole seconds and milliseconds, cut: 12,345,678 µs gives "+12.345 s".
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
  // Six fraction digits are written right to left, then the point, then at least one whole digit:
  // 1234567 gives "1.234567" and 5 gives "0.000005".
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
  // Commas go in from the right, so earlier inserts do not move later places: 1234567 becomes
  // "1234,567", then "1,234,567".
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return digits;
}

std::string pausedtitle(uint64_t waiting) {
  return "Q9 Communications View \u2014 paused, " + groupeddigits(waiting) + " new";
}

namespace {

std::string localtext(std::time_t when) {
  std::tm local{};
  char date[40] = "";
  // If the conversion fails, the text stays empty.
  if (localtime_r(&when, &local)) std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
  return date;
}

std::string millistext(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto since = duration_cast<milliseconds>(when.time_since_epoch()).count();
  // The remainder is brought into 0 to 999 for times before the epoch, and the seconds are taken
  // after subtracting it: -1500 ms gives .500 and -2 s.
  const auto millis = static_cast<int>((since % 1000 + 1000) % 1000);
  char tail[8];
  std::snprintf(tail, sizeof tail, ".%03d", millis);
  return localtext(static_cast<std::time_t>((since - millis) / 1000)) + tail;
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // ", " goes between names and " and " before the last.
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += oneline(names[i]);
  }
  return text;
}

}  // namespace

std::string oneline(std::string_view text) {
  std::string line;
  // Control characters and DEL become blanks; bytes from 0x80 up are kept, so multi-byte
  // characters pass through.
  for (char c : text) line += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
  return line;
}

std::string headerline(const std::string& port, std::time_t when) {
  // A port name is outside text: nothing in it may break the line.
  return "Q9 traffic on port " + oneline(port) + ", saved " + localtext(when);
}

std::string headerline(const std::vector<std::string>& ports, std::time_t when,
                       std::optional<std::chrono::system_clock::time_point> started) {
  std::string line = ports.size() > 1
                         ? "Q9 traffic on ports " + listed(ports) + ", saved " + localtext(when)
                         : headerline(ports.empty() ? "None" : ports[0], when);
  // The start time is added only when it is known.
  if (started) line += ", times since " + millistext(*started);
  return line;
}

std::string notsentmeaning(std::string decoded, std::string_view why) {
  decoded += "; not sent: ";
  // An empty reason reads as "no port".
  decoded += why.empty() ? std::string_view("no port") : why;
  return decoded;
}

std::string errormeaning(std::string_view what, std::string_view decoded) {
  std::string text = "error: ";
  text += what;
  // Without a decoded meaning, the separator is left out too.
  if (!decoded.empty()) {
    text += "; ";
    text += decoded;
  }
  return text;
}

std::string portopenedtext(const std::string& port) {
  // The name "None" reads as no port open; any other name is made one line.
  return port == "None" ? "no port open" : "port " + oneline(port) + " opened";
}

}  // namespace kx90
