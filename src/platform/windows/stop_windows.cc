#include "platform/stop.h"
#include "platform/windows/util_windows.h"

namespace mi {
namespace {

StopRequest process_stop;
HANDLE handled = nullptr;  // set once the program has put back and is about to end

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      process_stop.Request(kStoppedStatusWindows);
      return TRUE;  // the run stops by itself
    default:
      process_stop.Request(kStoppedStatusWindows, /*unattended=*/true);
      // A closing console, logoff or shutdown ends the process as soon as this returns: it
      // waits until the run has put its changes back (the system allows some seconds; what it
      // cuts short is put back by the next start).
      if (handled != nullptr) WaitForSingleObject(handled, INFINITE);
      return TRUE;
  }
}

}  // namespace

StopRequest& ProcessStop() { return process_stop; }

void CatchStops() {
  if (handled == nullptr) handled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Ctrl-C may have been turned off for this process by the one that started it (as "start /b"
  // does): it is the person's way to stop, so it is turned on again.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void StopsHandled() {
  if (handled != nullptr) SetEvent(handled);
}

}  // namespace mi
