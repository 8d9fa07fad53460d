// Counting an alert that comes again while its box is open.
#include "platform/alertcounts.h"

namespace kx90 {

bool alertcounts::repeat(const std::string& key) {
  // try_emplace adds a zero count only for a key not yet open; a second call for the same key
  // finds it and raises its count to 1.
  const auto [it, first] = open_.try_emplace(key, 0);
  if (!first) ++it->second;
  return !first;
}

int alertcounts::closed(const std::string& key) {
  const auto it = open_.find(key);
  if (it == open_.end()) return 0;
  const int n = it->second;
  open_.erase(it);
  return n;
}

int alertcounts::more(const std::string& key) const {
  const auto it = open_.find(key);
  return it == open_.end() ? 0 : it->second;
}

std::string alertcounts::informative(const std::string& detail, int more) {
  if (more <= 0) return detail;
  const std::string count = "(and " + std::to_string(more) + " more)";
  // With no detail only the count remains, so 3 gives "(and 3 more)"; otherwise a blank line
  // separates the detail from the count.
  return detail.empty() ? count : detail + "\n\n" + count;
}

}  // namespace kx90
