// The seam to modal message boxes: the only way failures reach the user.
#pragma once

#include <string>
#include <vector>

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
  // A question answered by one of buttons: the index of the one pressed, or
  // -1 when the box was closed without one (or cannot be shown).
  virtual int choose(const std::string& text, const std::string& detail,
                     const std::vector<std::string>& buttons) {
    (void)text;
    (void)detail;
    (void)buttons;
    return -1;
  }
};

}  // namespace kx90
