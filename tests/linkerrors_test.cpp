/*
 * Checks that linkerrors counts bad checksums, stray bytes, display lines with no cell and frames
 * not handled, and joins them into one sentence. The sentence is headed by what the count runs
 * since, which is the port named at the last restart. Good frames and verdicts add nothing, and
 * with nothing counted the text is empty. Stray bytes are counted by their byte length, so two
 * runs of three give six.
 */
#include "link/linkerrors.h"

#include <gtest/gtest.h>

#include "support/hex.h"

namespace kx90 {
namespace {

using testing::hex;

TEST(Linkerrors, CountsWhatWentWrongSinceThePortOpened) {
  const framebuffer f{};
  const auto bad = hex("14 B9 0A 01 00 00 D9");
  const auto stray = hex("40 41 42");
  struct Case {
    const char* name;
    std::vector<arrival> heard;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"good frames and verdicts count nothing",
       {arrival::of(arrival::kind::frame, f), arrival::verdict(true, f),
        arrival::verdict(false, f)},
       ""},
      {"one of each",
       {arrival::badframe(bad, 0), arrival::skippedbytes("40 41 42 ", stray),
        arrival::of(arrival::kind::nocell, f), arrival::of(arrival::kind::rejected, f)},
       "Since ttyS0 opened: 1 frame with a bad checksum, 3 stray bytes, 1 display line with no "
       "cell, 1 frame not handled"},
      {"stray bytes add up over runs",
       {arrival::skippedbytes("40 41 42 ", stray), arrival::skippedbytes("40 41 42 ", stray),
        arrival::badframe(bad, 0), arrival::badframe(bad, 0)},
       "Since ttyS0 opened: 2 frames with a bad checksum, 6 stray bytes"},
  };
  for (const auto& c : cases) {
    // A fresh linkerrors for each case, so no count carries over from an earlier case.
    linkerrors errors;
    errors.heard(arrival::badframe(bad, 0));  // before the port: forgotten when it opens
    errors.restart("ttyS0");
    for (const auto& a : c.heard) errors.heard(a);
    EXPECT_EQ(errors.text(), c.text) << c.name;
  }
  // Before any restart the heading reads "Since the start"; a restart naming "None" is reported as
  // the port having closed.
  linkerrors errors;
  errors.heard(arrival::of(arrival::kind::nocell, f));
  EXPECT_EQ(errors.text(), "Since the start: 1 display line with no cell");
  errors.restart("None");
  errors.heard(arrival::of(arrival::kind::nocell, f));
  EXPECT_EQ(errors.text(), "Since the port closed: 1 display line with no cell");
}

}  // namespace
}  // namespace kx90
