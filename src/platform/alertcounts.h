// The alerts whose box is open now, and how often each came again while it
// was: a burst of the same failure gives one box that counts the rest.
#pragma once

#include <map>
#include <string>

namespace kx90 {

class alertcounts {
 public:
  // False the first time (its box opens now); true while that box is open,
  // when the alert is counted instead of shown again.
  bool repeat(const std::string& key);
  // The box of key closed: how often the alert came while it was open, which
  // is forgotten so the next one shows again.
  int closed(const std::string& key);
  int more(const std::string& key) const;

  // What the open box says beneath its text: the detail and the count of
  // repeats, "(and 99 more)".
  static std::string informative(const std::string& detail, int more);

 private:
  std::map<std::string, int> open_;
};

}  // namespace kx90
