// The program's clock for timeouts and status: milliseconds of the monotonic
// clock, which never goes back when the wall clock is set.
#pragma once

#include <chrono>
#include <cstdint>

namespace kx90 {

inline int64_t steadyms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace kx90
