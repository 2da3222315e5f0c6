// The installer's window on Windows: the progress window whose first activation starts the run.
#pragma once

#include <functional>
#include <memory>

#include "platform/user_interface.h"

namespace mi {

class Win32Window : public UserInterface {
 public:
  // Shows the window, centred, and calls `run` when it is first activated; returns what `run`
  // returned once the window has closed.
  virtual int RunOnFirstActivation(const std::function<int()>& run) = 0;
};

std::unique_ptr<Win32Window> MakeWin32Window();

}  // namespace mi
