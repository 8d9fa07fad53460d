// The bulk transfer the panel's timer runs, as one value: what runs and how
// far it has gone. The panel's controller reports it; the link's health and
// the status line take it as it is.
#pragma once

namespace kx90 {

struct transferstate {
  enum class kind { none, writekeys, readkeys, readconfig, revisions };
  kind what = kind::none;
  int sent = 0;   // requests sent so far
  int total = 0;  // requests of the whole transfer
  int keys = 0;   // keys the transfer covers (key reads and writes)
  // The preferences' "Test" box: idle ticks send no polls.
  bool pollsoff = false;
  // The panel shows keys from a key file that the keyboard does not hold.
  bool keysunwritten = false;

  bool operator==(const transferstate&) const = default;
};

}  // namespace kx90
