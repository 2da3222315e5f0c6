// Waiting for a lock another installation holds: tried again a little apart until it is let go,
// for no longer than the time allowed, on a clock the test moves.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/lock_wait.h"

namespace mi {
namespace {

using std::chrono::milliseconds;

// A lock that another installation holds until the clock reaches `free_at` (never, when
// negative), or whose try fails.
class HeldLock : public InstallLock {
 public:
  HeldLock(const milliseconds* clock, milliseconds free_at) : clock_(clock), free_at_(free_at) {}
  Result<bool> TryAcquire() override {
    ++tries;
    if (fails) return MakeMessage(ErrorKind::kAccessDenied, "the lock file could not be opened");
    return free_at_ >= milliseconds::zero() && *clock_ >= free_at_;
  }
  int tries = 0;
  bool fails = false;

 private:
  const milliseconds* clock_;
  milliseconds free_at_;
};

// A clock that moves only when the waiting pauses.
struct FakeClock {
  milliseconds now{0};
  std::vector<milliseconds> pauses;
  LockWaiting Waiting(milliseconds longest) {
    LockWaiting waiting;
    waiting.longest = longest;
    waiting.now = [this] { return LockWaiting::Clock::time_point(now); };
    waiting.pause = [this](milliseconds pause) {
      pauses.push_back(pause);
      now += pause;
    };
    return waiting;
  }
};

TEST(LockWait, WaitsUntilTheLockIsLetGoOrTheTimeIsUp) {
  struct Case {
    const char* name;
    milliseconds longest, free_at;
    bool taken;
    int tries;        // of the lock, the first included
    int waits_said;   // how often the holder was said
    milliseconds at;  // the clock when it ends
  } const cases[] = {
      {"free at once, no wait asked", milliseconds(0), milliseconds(0), true, 1, 0, milliseconds(0)},
      {"free at once, with a wait", milliseconds(30000), milliseconds(0), true, 1, 0, milliseconds(0)},
      {"held, no wait asked", milliseconds(0), milliseconds(1000), false, 1, 0, milliseconds(0)},
      {"let go after a second", milliseconds(30000), milliseconds(1000), true, 6, 1, milliseconds(1000)},
      {"let go between two tries", milliseconds(30000), milliseconds(1050), true, 7, 1, milliseconds(1200)},
      {"held past the wait", milliseconds(1000), milliseconds(5000), false, 6, 1, milliseconds(1000)},
      {"never let go, a wait not a multiple of the pause", milliseconds(1100), milliseconds(-1), false, 7, 1,
       milliseconds(1100)},
      {"let go just as the wait ends", milliseconds(1000), milliseconds(1000), true, 6, 1, milliseconds(1000)},
  };
  for (const Case& c : cases) {
    FakeClock clock;
    HeldLock lock(&clock.now, c.free_at);
    int said = 0;
    auto taken = AcquireWaiting(lock, clock.Waiting(c.longest), [&] { ++said; }, [] { return false; });
    ASSERT_TRUE(taken.ok()) << c.name;
    EXPECT_EQ(taken.value(), c.taken) << c.name;
    EXPECT_EQ(lock.tries, c.tries) << c.name;
    EXPECT_EQ(said, c.waits_said) << c.name;
    EXPECT_EQ(clock.now, c.at) << c.name;
    for (const milliseconds pause : clock.pauses) {
      EXPECT_GT(pause, milliseconds::zero()) << c.name;
      EXPECT_LE(pause, milliseconds(200)) << c.name;
    }
  }
}

TEST(LockWait, AStopEndsTheWaitAndATryThatFailsIsItsError) {
  FakeClock clock;
  HeldLock lock(&clock.now, milliseconds(-1));
  auto stopped = AcquireWaiting(lock, clock.Waiting(milliseconds(300000)), nullptr, [&] { return clock.now >= milliseconds(600); });
  ASSERT_TRUE(stopped.ok());
  EXPECT_FALSE(stopped.value());
  EXPECT_EQ(clock.now, milliseconds(600));  // not the five minutes allowed

  FakeClock other;
  HeldLock failing(&other.now, milliseconds(0));
  failing.fails = true;
  auto failed = AcquireWaiting(failing, other.Waiting(milliseconds(30000)), nullptr, nullptr);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().kind, ErrorKind::kAccessDenied);
  EXPECT_EQ(other.now, milliseconds(0));
}

// Without a pause given, the thread sleeps between tries: the real clock moves.
TEST(LockWait, WithoutAPauseGivenTheThreadSleeps) {
  milliseconds never(0);
  HeldLock lock(&never, milliseconds(-1));
  LockWaiting waiting;
  waiting.longest = milliseconds(100);
  waiting.every = milliseconds(20);
  const auto start = std::chrono::steady_clock::now();
  auto taken = AcquireWaiting(lock, waiting, nullptr, nullptr);
  ASSERT_TRUE(taken.ok());
  EXPECT_FALSE(taken.value());
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(100));
  EXPECT_GE(lock.tries, 3);
}

}  // namespace
}  // namespace mi
