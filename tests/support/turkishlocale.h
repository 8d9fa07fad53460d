// The Turkish locale for the length of a test, and the one before it back
// afterwards: its toupper('i') is 'i', which shows a comparison that asks
// the locale about ASCII letters.
#pragma once

#include <clocale>
#include <string>

namespace kx90::testing {

class turkishlocale {
 public:
  turkishlocale() : set_(std::setlocale(LC_ALL, "tr_TR.UTF-8") != nullptr) {}
  ~turkishlocale() { std::setlocale(LC_ALL, before_.c_str()); }
  turkishlocale(const turkishlocale&) = delete;
  turkishlocale& operator=(const turkishlocale&) = delete;

  // False where the machine has no such locale (generate it with localedef).
  bool set() const { return set_; }

 private:
  std::string before_ = std::setlocale(LC_ALL, nullptr);
  bool set_;
};

}  // namespace kx90::testing
