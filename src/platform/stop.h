// A stop asked for by the person or the system while the installer runs: Ctrl-C, a terminal or
// console that was closed, logoff, shutdown, a window closed from outside. Nothing ends the
// process there: the run stops at its next safe point, puts back what it changed, and ends
// with the exit status the stop asked for.
#pragma once

#include <atomic>

#include "platform/status.h"

namespace mi {

// The exit status of a stopped run on Windows: the Windows Installer's "cancelled by the user",
// which deployment tools know.
inline constexpr int kStoppedStatusWindows = 1602;
// On POSIX, a run stopped by a signal ends with this plus the signal's number, as a shell reports
// a process the signal ended.
inline constexpr int kStoppedStatusSignalBase = 128;

class StopRequest {
 public:
  // Asks for a stop that ends the program with `exit_status` (not 0). The first request holds;
  // safe to call from a signal handler. `unattended`: the session or the window is going away,
  // so that nobody is there to close a message box.
  void Request(int exit_status, bool unattended = false) {
    if (unattended) unattended_.store(true, std::memory_order_relaxed);
    int none = 0;
    status_.compare_exchange_strong(none, exit_status);
  }
  // The exit status asked for; 0 while no stop was asked for.
  int status() const { return status_.load(std::memory_order_relaxed); }
  bool requested() const { return status() != 0; }
  bool unattended() const { return unattended_.load(std::memory_order_relaxed); }

 private:
  static_assert(std::atomic<int>::is_always_lock_free, "a signal handler sets it");
  std::atomic<int> status_{0};
  std::atomic<bool> unattended_{false};
};

// The error of a run that stopped because a stop was asked for, at the point where it stopped.
inline Error StoppedError() { return MakeMessage(ErrorKind::kStopped, "Stopped."); }

// The process's own stop request, which the system's stop requests set once CatchStops has
// been called.
StopRequest& ProcessStop();

// From now on the system's requests to stop (POSIX: SIGINT, SIGTERM, SIGHUP, each asking for
// 128 + the signal; Windows: the console's Ctrl-C, Ctrl-Break, close, logoff and shutdown
// events, asking for 1602) set ProcessStop() and leave the process running.
void CatchStops();

// Says that the program has done what a stop asks (put back, logged) and is about to end: on
// Windows, a console that is closing or a session that is ending waits for this before the
// system ends the process.
void StopsHandled();

}  // namespace mi
