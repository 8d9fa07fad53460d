// What a key asks of the macro list: what a macro is called and how its key
// is coloured.
#pragma once

#include <cstdint>
#include <string>

namespace kx90 {

class macrolookup {
 public:
  virtual ~macrolookup() = default;
  virtual std::string getcaption(int32_t code) const = 0;
  virtual std::string getcolor(int32_t code) const = 0;
};

}  // namespace kx90
