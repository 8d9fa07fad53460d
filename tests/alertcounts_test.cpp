/*
 * Checks alertcounts: repeat says whether an alert with that text is already open and counts the
 * repeats, closed returns that count and forgets it, and informative puts the detail above an
 * "(and N more)" line.
 */
#include "platform/alertcounts.h"

#include <gtest/gtest.h>

namespace kx90 {
namespace {

TEST(Alertcounts, RepeatsWhileOpenAreCountedAndForgottenOnClose) {
  alertcounts counts;
  EXPECT_FALSE(counts.repeat("A"));  // shown
  EXPECT_FALSE(counts.repeat("B"));  // another alert: shown too
  for (int i = 0; i < 99; ++i) EXPECT_TRUE(counts.repeat("A"));
  EXPECT_TRUE(counts.repeat("B"));
  EXPECT_EQ(counts.more("A"), 99);
  // The first showing is not counted, so A's 99 repeats give 99; B, repeated once, closes with 1.
  EXPECT_EQ(counts.closed("A"), 99);
  EXPECT_EQ(counts.more("A"), 0);
  EXPECT_FALSE(counts.repeat("A"));  // after its box closed it shows again
  EXPECT_EQ(counts.closed("A"), 0);
  EXPECT_EQ(counts.closed("B"), 1);
  EXPECT_EQ(counts.closed("never shown"), 0);
}

TEST(Alertcounts, InformativeTextKeepsTheDetailAboveTheCount) {
  const std::tuple<const char*, int, const char*> cases[] = {
      {"", 0, ""},
      {"", 99, "(and 99 more)"},
      {"Permission denied", 0, "Permission denied"},
      {"Permission denied", 1, "Permission denied\n\n(and 1 more)"},
  };
  // An empty detail leaves the count alone, a zero count leaves the detail alone, and both are
  // joined by a blank line.
  for (const auto& [detail, more, want] : cases)
    EXPECT_EQ(alertcounts::informative(detail, more), want) << detail << " " << more;
}

}  // namespace
}  // namespace kx90
