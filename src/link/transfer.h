// The bulk transfer the panel's timer runs, as one value: what runs and how
// far it has gone. The panel's controller reports it; the link's health and
// the status line take it as it is.
#pragma once

namespace kx90 {

struct transferstate {
  // checkkeys reads back what a key table write has just sent; checkkey does
  // the same for the one key the macro editor wrote.
  enum class kind { none, writekeys, readkeys, readconfig, revisions, checkkeys, checkkey };
  kind what = kind::none;
  int sent = 0;   // requests sent so far
  int total = 0;  // requests of the whole transfer
  int keys = 0;   // keys the transfer covers (key reads, writes and checks)
  // The preferences' "Test" box: idle ticks send no polls.
  bool pollsoff = false;
  // The panel shows keys from a key file that the keyboard does not hold.
  bool keysunwritten = false;
  // ...and some of them were changed on the panel rather than loaded.
  bool keysedited = false;
  int first = 0;  // the first key a check covers

  bool operator==(const transferstate&) const = default;
};

}  // namespace kx90
