#include "platform/ui/paint_throttle.h"

#include <gtest/gtest.h>

#include <vector>

namespace mi {
namespace {

using namespace std::chrono_literals;

TEST(PaintThrottle, NoMoreOftenThanTheScreenButEveryStepsLastDetail) {
  PaintThrottle throttle(16ms);
  const auto start = PaintThrottle::Clock::time_point{} + 1h;
  std::vector<std::string> painted;
  auto request = [&](const std::string& heading, const std::string& detail, std::chrono::milliseconds at) {
    PaintThrottle::Frame out[2];
    const int n = throttle.Request({heading, detail}, start + at, out);
    for (int i = 0; i < n; ++i) painted.push_back(out[i].heading + "|" + out[i].detail);
  };
  request("Copying files", "", 0ms);                 // the first paint
  request("Renumbering current files", "a", 1ms);   // a new step paints at once
  request("Renumbering current files", "b", 2ms);   // too soon: kept
  request("Renumbering current files", "c", 3ms);   // too soon: kept instead of b
  request("Renumbering current files", "d", 20ms);  // due
  request("Renumbering current files", "e", 21ms);  // kept...
  request("Renumbering new files", "f", 22ms);      // ...and shown before the next step
  request("Renumbering new files", "g", 23ms);
  EXPECT_EQ(painted, (std::vector<std::string>{"Copying files|", "Renumbering current files|a",
                                               "Renumbering current files|d", "Renumbering current files|e",
                                               "Renumbering new files|f"}));
  PaintThrottle::Frame last;
  ASSERT_TRUE(throttle.TakePending(&last));  // the last detail before the window closes
  EXPECT_EQ(last.detail, "g");
  EXPECT_FALSE(throttle.TakePending(&last));
}

}  // namespace
}  // namespace mi
