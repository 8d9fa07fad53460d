// Errors out of the program's own event handlers are reported after the
// toolkit's event delivery has returned, never unwound through it.
#pragma once

#include <exception>
#include <type_traits>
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

// The same for a connection: every signal, timer and action that runs the
// program's own work is connected through this, so an error in that work
// reaches the application's handler and never the toolkit's delivery code.
// The signal's arguments reach the work when it takes them.
template <class Work>
auto guarded(Work work) {
  return [work = std::move(work)](auto&&... args) {
    eventguard([&] {
      if constexpr (std::is_invocable_v<Work&, decltype(args)...>) {
        work(std::forward<decltype(args)>(args)...);
      } else {
        work();
      }
    });
  };
}

}  // namespace kx90
