// A lock that is always free, for tests that run the installer in-process.
#pragma once

#include "platform/install_lock.h"

namespace mi {

class NoLock : public InstallLock {
 public:
  Result<bool> TryAcquire() override { return true; }
};

}  // namespace mi
