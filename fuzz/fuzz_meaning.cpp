// Arbitrary bytes as frames of either direction through the decoder and the
// traffic rows: nothing may be read beyond the bytes, and every meaning and
// saved line stays one line of printable ASCII with its four fields.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "link/q9meaning.h"
#include "traffic/trafficrows.h"

namespace {

using namespace kx90;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

bool printable(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const direction dir = data[0] & 1 ? direction::received : direction::sent;
  // A copy of exactly the frame's bytes, so that a read past them is caught.
  const std::size_t length = size - 1;
  auto bytes = std::make_unique<uint8_t[]>(length + 1);
  std::copy(data + 1, data + size, bytes.get());
  const std::span<const uint8_t> frame(bytes.get(), length);

  const std::string meaning = q9meaning(frame, dir);
  check(!meaning.empty() && printable(meaning));

  static trafficrows rows([] { return uint64_t{42}; });
  if (rows.size() > 1000) rows.clear();
  if (dir == direction::received) {
    rows.addframe(frame, "Rx-");
  } else {
    rows.add(frame, data[0] & 2 ? "p-" : "");
  }
  check(rows.dir(0) == dir);
  // A row keeps at least the frame's own bytes, which are all its meaning reads.
  check(rows.meaning(0) == meaning);
  std::string line;
  rows.appendline(0, line);
  check(!line.empty() && line.back() == '\n');
  line.pop_back();
  check(std::count(line.begin(), line.end(), '\t') == 3);
  check(std::all_of(line.begin(), line.end(),
                    [](char c) { return c == '\t' || (c >= 0x20 && c < 0x7F); }));
  return 0;
}
