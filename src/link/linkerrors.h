// What went wrong on the way in since the port opened: frames with a wrong
// checksum, stray bytes, display lines the panel has no cell for, frames the
// dispatcher failed on. Counted whether or not the traffic view is open, and
// told in the status line's tip.
#pragma once

#include <cstdint>
#include <string>

#include "link/roads.h"

namespace kx90 {

class linkerrors {
 public:
  // Hears every arrival; counts only what went wrong.
  void heard(const arrival& a);
  // Starts counting again for the port just opened ("None": no port).
  void restart(const std::string& port);

  uint64_t total() const { return badsums_ + strayruns_ + nocells_ + rejected_; }
  // "Since ttyS0 opened: 2 frames with a bad checksum, 5 stray bytes"; empty
  // while nothing went wrong.
  std::string text() const;

 private:
  std::string port_;
  uint64_t badsums_ = 0;
  uint64_t strayruns_ = 0;
  uint64_t straybytes_ = 0;
  uint64_t nocells_ = 0;
  uint64_t rejected_ = 0;
};

}  // namespace kx90
