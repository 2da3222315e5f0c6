// One installation at a time: locks held from the start of a run to its end, one for the user
// and one for the folder of the courses it changes.
#pragma once

#include <memory>
#include <string>

#include "platform/status.h"

namespace mi {

class InstallLock {
 public:
  virtual ~InstallLock() = default;
  // Takes the lock without waiting: false when another installer holds it.
  virtual Result<bool> TryAcquire() = 0;
  // After TryAcquire said false: who holds the lock and since when, in words ("user ana,
  // process 4711, since 2026-12-16 14:02"), where the system can tell; else empty.
  virtual std::string Holder() const { return {}; }
  // After TryAcquire said false: what the person needs to find the way out, as far as the
  // system tells.
  struct Holding {
    std::string holder;      // as Holder() says it, or empty
    std::string user;        // the user whose process holds the lock, or empty
    std::string file;        // the lock file, or empty
    std::string file_owner;  // the user the lock file belongs to, or empty
  };
  virtual Holding HeldBy() const { return {Holder(), {}, {}, {}}; }
};

// What a lock is taken for. To change the folder, it is held alone, its file made where
// missing. To read it (a check), it is shared with other readers and waits for no one's
// leaving, and nothing is made or removed: where there is no lock file, no installer holds it.
enum class LockUse { kChange, kRead };

// The lock of this platform, a file in `state_folder` (created where missing, with the folder,
// to change); released when the process ends, however it ends.
std::unique_ptr<InstallLock> MakeInstallLock(const std::string& state_folder, LockUse use = LockUse::kChange);

// The lock of a folder that holds courses: a hidden file in it, ".velquin-lock", that every
// installer reaching those courses takes, whichever user or machine it runs for. The folder
// itself is never created.
std::unique_ptr<InstallLock> MakeCoursesLock(const std::string& courses_folder, LockUse use = LockUse::kChange);

}  // namespace mi
