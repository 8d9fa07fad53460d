// The seam to modal message boxes: the only way failures reach the user.
#pragma once

#include <string>

namespace kx90 {

class messageboxes {
 public:
  virtual ~messageboxes() = default;
  virtual void alert(const std::string& text) = 0;
  // The fixed text with an explanation beneath it; without one, just the text.
  virtual void alertwith(const std::string& text, const std::string& detail) {
    (void)detail;
    alert(text);
  }
};

}  // namespace kx90
