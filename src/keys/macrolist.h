// The macro list: one entry per macro line of the setup definitions file, in
// file order, with the lookups of a code's caption and colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "keys/macrolookup.h"
#include "keys/macrosink.h"

namespace kx90 {

struct macroclass {
  uint8_t cmd = 0;
  std::string kcaption;
  std::string description;
  std::string colour;
  int32_t type = 0;
  int32_t sckey = 0;
};

class macrolist : public macrolookup, public macrosink {
 public:
  // Fields: code, caption, description, colour, shortcut key; later ones are ignored.
  void Add2class(const std::string& line, int32_t group) override;

  // The first entry of any group with this code, else the code's number and "silver".
  std::string getcaption(int32_t code) const override;
  std::string getcolor(int32_t code) const override;

  // The entries of one group, in list order.
  std::vector<macroclass> rows(int32_t group) const;

  const std::vector<macroclass>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  const macroclass* find(int32_t code) const;

  std::vector<macroclass> entries_;
};

// Whether a shortcut key code stands for a visible character of its own
// (Latin-1, without blanks and control codes).
bool printablekey(int32_t sckey);

}  // namespace kx90
