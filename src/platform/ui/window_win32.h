// The installer's window on Windows: the progress window whose first activation starts the run.
#pragma once

#include <functional>
#include <memory>

#include "platform/stop.h"
#include "platform/user_interface.h"

namespace mi {

class Win32Window : public UserInterface {
 public:
  // Shows the window, centred, and calls `run` when it is first activated; returns what `run`
  // returned once the window has closed.
  virtual int RunOnFirstActivation(const std::function<int()>& run) = 0;
};

// `stop`, where given, is asked for when the window is closed from outside (WM_CLOSE, as
// taskkill without /F sends it) or the session ends (logoff, shutdown); the window then shows
// no message box, which nobody would be there to answer.
std::unique_ptr<Win32Window> MakeWin32Window(StopRequest* stop = nullptr);

}  // namespace mi
