// Every status the installer's process ends with: what deployment tools and logon scripts read.
// The same on both systems but where a name says which system it is for; the host tells the run
// which of those it ends with (Host::BusyStatus, the system's stop request).
#pragma once

#include "platform/stop.h"

namespace mi {

enum ExitStatus : int {
  // Every record installed, already installed, or nothing to install; a removal done; a report
  // that found nothing wrong (--check: it can be done; --status: every record is installed);
  // --help, --version.
  kExitOk = 0,
  // Nothing was installed (or removed): the reason was shown. Also a check that found it would be
  // refused, a status with a record not installed, a command line that was not understood, and a
  // log file that could not be opened.
  kExitFailed = 1,
  // The shell is not installed: its message was shown (and, run as the system's own account,
  // whose registry was read).
  kExitNoShell = 2,
  // Another installation is in progress: try again later, which deployment tools do on these.
  // Linux: EX_TEMPFAIL.
  kExitBusyPosix = 75,
  // Windows: the Windows Installer's ERROR_INSTALL_ALREADY_RUNNING.
  kExitBusyWindows = 1618,
  // Stopped, every change put back. Linux: 128 + the signal that asked for the stop, as a shell
  // reports a process the signal ended: SIGHUP (a terminal closed), SIGINT (Ctrl-C), SIGTERM (a
  // plain kill, a shutdown).
  kExitStoppedByHangUp = kStoppedStatusSignalBase + 1,
  kExitStoppedByInterrupt = kStoppedStatusSignalBase + 2,
  kExitStoppedByTermination = kStoppedStatusSignalBase + 15,
  // Windows: the Windows Installer's ERROR_INSTALL_USEREXIT, for Ctrl-C or Ctrl-Break, a console
  // or the window closed, logoff and shutdown alike.
  kExitStoppedWindows = kStoppedStatusWindows,
};

}  // namespace mi
