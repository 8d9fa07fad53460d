// The traffic view's words and numbers: times, the title while paused, the
// saved file's header line.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// The same for a log that ran on several ports ("on ports ttyS0 and
// ttyUSB0"; "None" when it had none) and, when known, the local date and
// time to the millisecond when its times start.
std::string headerline(const std::vector<std::string>& ports, std::time_t when,
                       std::optional<std::chrono::system_clock::time_point> started);

// A frame's meaning when no port took it: "...; not sent: no port".
std::string notsentmeaning(std::string decoded, std::string_view why);
// What went wrong, and the frame's meaning when there is one:
// "error: bad checksum, dropped; LED report: ...".
std::string errormeaning(std::string_view what, std::string_view decoded = {});
// The rows about the port: "port ttyS0 opened", "no port open", "port lost".
std::string portopenedtext(const std::string& port);
// A name from outside, with anything that would break a line made a blank.
std::string oneline(std::string_view text);

}  // namespace kx90
