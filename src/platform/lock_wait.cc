/*
 * Tries the lock at once and then after each pause, until it is taken, the run is stopped or the
 * time is up.
 */
#include "platform/lock_wait.h"

#include <algorithm>
#include <thread>

namespace mi {

Result<bool> AcquireWaiting(InstallLock& lock, const LockWaiting& waiting, const std::function<void()>& waits,
                            const std::function<bool()>& stopped) {
  MI_ASSIGN_OR_RETURN(bool locked, lock.TryAcquire());
  if (locked || waiting.longest <= std::chrono::milliseconds::zero()) return locked;
  const auto until = waiting.now() + waiting.longest;
  if (waits) waits();
  for (;;) {
    if (stopped && stopped()) return false;
    const auto now = waiting.now();
    if (now >= until) return false;
    // The last pause ends when the time allowed ends, so that the last try comes at its end.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
    // With 500 ms allowed and 200 between tries, the pauses are about 200, 200 and 100. A
    // remainder under 1 ms casts to zero, so 1 ms keeps the loop from spinning.
    const auto pause = std::max(std::min(waiting.every, left), std::chrono::milliseconds(1));
    if (waiting.pause) {
      waiting.pause(pause);
    } else {
      std::this_thread::sleep_for(pause);
    }
    if (stopped && stopped()) return false;
    MI_ASSIGN_OR_RETURN(locked, lock.TryAcquire());
    if (locked) return true;
  }
}

}  // namespace mi
