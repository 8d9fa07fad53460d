// The macro list: reading macro lines and looking codes up.
#include "keys/macrolist.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "text/asciitext.h"
#include "text/cbsr.h"

namespace kx90 {

namespace {

// The low eight bits of the leading number, negative numbers in two's
// complement (-1 gives 255), however many digits the field has. Blanks may
// stand before it: the last field of a line is not trimmed.
uint8_t leadingbyte(std::string_view s) {
  const signeddigits n = leadingdigits(pastblanks(s));
  unsigned v = 0;
  for (const char c : n.digits) v = (v * 10 + static_cast<unsigned>(c - '0')) % 256;
  return static_cast<uint8_t>(n.negative ? (256 - v) % 256 : v);
}

}  // namespace

void macrolist::Add2class(const std::string& line, int32_t group) {
  std::string rest = line;
  // A line handed over with its line end would carry it into its last field.
  while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) rest.pop_back();
  macroclass m;
  m.cmd = leadingbyte(cbsr::splittab(rest));
  m.kcaption = cbsr::splittab(rest);
  m.description = cbsr::splittab(rest);
  m.colour = cbsr::splittab(rest);
  m.sckey = leadingnumber(pastblanks(cbsr::splittab(rest)));
  m.type = group;
  entries_.push_back(std::move(m));
}

const macroclass* macrolist::find(int32_t code) const {
  if (code < 0 || code > 255) return nullptr;
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [code](const macroclass& m) { return m.cmd == code; });
  return it == entries_.end() ? nullptr : &*it;
}

std::string macrolist::getcaption(int32_t code) const {
  const macroclass* m = find(code);
  return m ? m->kcaption : std::to_string(code);
}

std::string macrolist::getcolor(int32_t code) const {
  const macroclass* m = find(code);
  return m ? m->colour : "silver";
}

std::vector<macroclass> macrolist::rows(int32_t group) const {
  std::vector<macroclass> out;
  std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(out),
               [group](const macroclass& m) { return m.type == group; });
  return out;
}

bool printablekey(int32_t sckey) {
  return (sckey >= 33 && sckey <= 126) || (sckey >= 160 && sckey <= 255);
}

}  // namespace kx90
