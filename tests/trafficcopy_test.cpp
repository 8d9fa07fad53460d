// Copy takes the rows as the list shows them.
#include "traffic/trafficcopy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/hex.h"

namespace kx90 {
namespace {

using testing::hex;

TEST(Trafficcopy, ALineHoldsTheShownColumnsAsTheListShowsThem) {
  // The first row is stamped at 5,000,000, shown as "+5.000 s".
  uint64_t now = 5'000'000;
  trafficrows rows([&now] { return now; });
  rows.add(hex("02 B8 05 00 BF"));
  // The second row lands 1,234,567 later, at 6,234,567: times show "+6.234 s", cut rather than
  // rounded, and gaps show "+1.234 s".
  now += 1'234'567;
  rows.add(hex("14 B9 0A 01 00 00 D8"), "Rx-", direction::received);

  struct Case {
    shown columns;
    // Rows are indexed newest first, so the first row added is now row 1.
    std::string older;  // row 1
    std::string newer;  // row 0
  };
  const std::vector<Case> cases = {
      {{}, "02 B8 05 00 BF \n", "Rx-14 B9 0A 01 00 00 D8 \n"},
      {{.times = true}, "+5.000 s\t02 B8 05 00 BF \n", "+6.234 s\tRx-14 B9 0A 01 00 00 D8 \n"},
      {{.times = true, .gaps = true},
       "+5.000 s\t02 B8 05 00 BF \n",
       "+1.234 s\tRx-14 B9 0A 01 00 00 D8 \n"},
      {{.meanings = true},
       "02 B8 05 00 BF \tkey 05 press\n",
       "Rx-14 B9 0A 01 00 00 D8 \tLED report: key 00 lit\n"},
      {{.times = true, .gaps = true, .meanings = true},
       "+5.000 s\t02 B8 05 00 BF \tkey 05 press\n",
       "+1.234 s\tRx-14 B9 0A 01 00 00 D8 \tLED report: key 00 lit\n"},
      // Gaps without times show no time at all, as in the list.
      {{.gaps = true}, "02 B8 05 00 BF \n", "Rx-14 B9 0A 01 00 00 D8 \n"},
  };
  for (const Case& c : cases) {
    std::string text;
    // appendshownline appends to text, hence the clear before the second call.
    appendshownline(rows, 1, c.columns, text);
    EXPECT_EQ(text, c.older);
    text.clear();
    appendshownline(rows, 0, c.columns, text);
    EXPECT_EQ(text, c.newer);
  }
}

}  // namespace
}  // namespace kx90
