// The traffic view's words and numbers: times, the title while paused, the
// saved file's header line.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace kx90 {

// A time in microseconds as the list shows it: "+12.345 s" (milliseconds, cut).
std::string timetext(uint64_t micros);
// A time in microseconds as copied and saved: "12.345678".
std::string secondstext(uint64_t micros);
void appendseconds(std::string& out, uint64_t micros);
// 1234567 as "1,234,567".
std::string groupeddigits(uint64_t value);
// The view's title while paused with this many rows waiting.
std::string pausedtitle(uint64_t waiting);
// The first line of a saved log: the port and the local date and time.
std::string headerline(const std::string& port, std::time_t when);

}  // namespace kx90
