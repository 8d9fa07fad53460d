// Errors out of the program's own event handlers are reported after the
// toolkit's event delivery has returned, never unwound through it.
#pragma once

#include <exception>
#include <utility>

namespace kx90 {

// Raises error again from a queued call, where the application's handler
// shows it; an exception unwinding through the toolkit's own delivery code
// leaks what that code holds and can leave it unusable (a serial port then
// never notifies again).
void handoff(std::exception_ptr error);

// Runs the work of an event handler, handing off whatever it throws.
template <class Work>
void eventguard(Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
  } catch (...) {
    handoff(std::current_exception());
  }
}

}  // namespace kx90
