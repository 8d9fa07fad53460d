// The program's clocks for timeouts, status and traffic times: the monotonic
// clock, which never goes back when the wall clock is set.
#pragma once

#include <chrono>
#include <cstdint>

namespace kx90 {

inline int64_t steadyms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

inline const auto kProgramStart = std::chrono::steady_clock::now();

// Microseconds since the program started: when bytes were read, when a frame
// was listed.
inline uint64_t programmicros() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<microseconds>(steady_clock::now() - kProgramStart).count());
}

}  // namespace kx90
