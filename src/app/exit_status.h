// Every status the installer's process ends with: what deployment tools and logon scripts read.
#pragma once

namespace mi {

enum ExitStatus : int {
  kExitOk = 0,       // every record installed, already installed, or nothing to install
  kExitFailed = 1,   // nothing was installed (or removed): the reason was shown
  kExitNoShell = 2,  // the shell is not installed: its message was shown
  // Another installation is in progress: try again later. Linux's EX_TEMPFAIL, and the Windows
  // Installer's ERROR_INSTALL_ALREADY_RUNNING, which deployment tools on each system retry on.
  kExitBusyPosix = 75,
  kExitBusyWindows = 1618,
  // Stopped, every change put back: on Linux 128 + the signal (130 for Ctrl-C, 143 for a plain
  // kill), on Windows the Windows Installer's ERROR_INSTALL_USEREXIT.
  kExitStoppedByInterrupt = 130,
  kExitStoppedWindows = 1602,
};

}  // namespace mi
