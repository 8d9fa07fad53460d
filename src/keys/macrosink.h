// Where the setup definitions loader hands each macro line: the macro editor.
#pragma once

#include <cstdint>
#include <string>

namespace kx90 {

class macrosink {
 public:
  virtual ~macrosink() = default;
  virtual void Add2class(const std::string& line, int32_t group) = 0;
};

}  // namespace kx90
