// Feeds arbitrary bytes to the setup definitions loader as its file, then checks that every
// kept line is a whole, non-blank data line within the length limit and every macro line went
// to one of the three groups.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "setup/cbfload.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void checkline(const std::string& line) {
  check(!line.empty() && line.size() <= kx90::cbfload::kMaxLine);
  check(line.front() != '[');
  check(line.find_first_of("\r\n") == std::string::npos);
  check(line.find_first_not_of(" \v\f") != std::string::npos);
}

struct checkingmacros : kx90::macrosink {
  void Add2class(const std::string& line, int32_t group) override {
    checkline(line);
    check(group >= 0 && group <= 2);
  }
};

struct countingboxes : kx90::messageboxes {
  size_t count = 0;
  void alert(const std::string& text) override {
    check(text == "Unexpected [End]");
    ++count;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  kx90::cbfdefs defs;
  checkingmacros macros;
  countingboxes boxes;
  kx90::cbfload::loadlines(in, defs, macros, boxes);
  for (const auto* list : {&defs.unitarray, &defs.tcarray, &defs.ifacearray}) {
    for (const auto& line : *list) checkline(line);
  }
  if (defs.version) check(defs.version->find_first_of("\r\n") == std::string::npos);
  check(boxes.count <= size / 5);
  return 0;
}
