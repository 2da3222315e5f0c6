// Waiting for another installation's lock: the lock is tried again and again, a little apart,
// until it is taken or the time allowed has passed. The clock and the pause are given, so that
// the waiting can be worked through without waiting.
#pragma once

#include <chrono>
#include <functional>

#include "platform/install_lock.h"
#include "platform/status.h"

namespace mi {

struct LockWaiting {
  using Clock = std::chrono::steady_clock;
  // How long to wait for a lock another installation holds; zero: not at all.
  std::chrono::milliseconds longest{0};
  // How long apart the lock is tried.
  std::chrono::milliseconds every{200};
  std::function<Clock::time_point()> now = [] { return Clock::now(); };
  std::function<void(std::chrono::milliseconds)> pause = nullptr;  // none: the thread sleeps
};

// Takes `lock`, trying again while another holds it for as long as `waiting` allows; false when
// it is still held at the end, or when `stopped` says the run was asked to stop meanwhile.
// `waits` is told once, when the first try finds the lock held and there is time to wait.
Result<bool> AcquireWaiting(InstallLock& lock, const LockWaiting& waiting, const std::function<void()>& waits,
                            const std::function<bool()>& stopped);

}  // namespace mi
