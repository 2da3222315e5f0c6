// One installation at a time for the user: a lock held from the start of a run to its end.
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
};

// The lock of this platform, a file in `state_folder` (created where missing); released when
// the process ends, however it ends.
std::unique_ptr<InstallLock> MakeInstallLock(const std::string& state_folder);

}  // namespace mi
