#include "link/fanout.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kx90 {
namespace {

TEST(Fanout, ListenersHearInOrderAndLeaveWithTheirSubscription) {
  fanout<int> road;
  std::vector<std::string> heard;
  auto first = road.listen([&](int e) { heard.push_back("a" + std::to_string(e)); });
  std::optional<fanout<int>::subscription> second =
      road.listen([&](int e) { heard.push_back("b" + std::to_string(e)); });
  road.tell(1);
  second.reset();
  road.tell(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "a2"}));

  // A subscription may outlive its road, and moving one keeps it listening.
  auto moved = std::move(first);
  road.tell(3);
  EXPECT_EQ(heard.back(), "a3");
  {
    fanout<int> gone;
    moved = gone.listen([](int) {});
  }
}

TEST(Fanout, AFailingListenerStopsNobodyAndItsErrorFollows) {
  fanout<int> road;
  std::vector<int> heard;
  auto a = road.listen([&](int e) {
    heard.push_back(e);
    throw std::out_of_range("first");
  });
  auto b = road.listen([](int) { throw std::runtime_error("second"); });
  auto c = road.listen([&](int e) { heard.push_back(10 * e); });
  EXPECT_THROW(road.tell(4), std::out_of_range);
  EXPECT_EQ(heard, (std::vector<int>{4, 40}));
}

// A listener that goes while an event travels is not called any more, and
// one that comes then hears only the next event.
TEST(Fanout, ListenersComingAndGoingDuringAnEvent) {
  fanout<int> road;
  std::vector<std::string> heard;
  std::optional<fanout<int>::subscription> later, late;
  auto first = road.listen([&](int e) {
    heard.push_back("first" + std::to_string(e));
    later.reset();
    if (!late) late = road.listen([&](int n) { heard.push_back("late" + std::to_string(n)); });
  });
  later = road.listen([&](int e) { heard.push_back("later" + std::to_string(e)); });
  road.tell(1);
  road.tell(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"first1", "first2", "late2"}));
}

}  // namespace
}  // namespace kx90
