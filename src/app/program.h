// The program from its command line to its exit status, once for every platform: parse the
// command line, answer --help and --version, choose the display, open the log, run the
// installation (or check, list, remove, recover) and write the report and the log's last line.
// Each platform's main gives it what differs: its file system and registry, where text for the
// person goes, and the window.
#pragma once

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/messages.h"
#include "platform/copy_ahead.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/user_interface.h"

namespace mi {

// What a text for the person outside any run is laid out as: sentences, or columns made with
// spaces (the help, a check's report), which only a font of fixed pitch keeps in line.
enum class Layout { kProse, kColumns };

class Host {
 public:
  virtual ~Host() = default;

  virtual FileSystem& fs() = 0;
  // Where the file system writes copies ahead; none where it cannot.
  virtual CopyAhead* copy_ahead() { return nullptr; }
  // The folder of the package: the executable's, as the system resolves it.
  virtual std::string PackageFolder() = 0;
  // The package folder given on the command line (--package), as the system resolves it: a
  // relative folder is taken from the current folder.
  virtual std::string PackageFolderAt(const std::string& given);
  // The account the installer runs as and the computer's name, for the log; empty where the
  // system does not tell.
  virtual std::string UserName() { return {}; }
  virtual std::string MachineName() { return {}; }
  // The account's name where it runs as the system's own account (root, SYSTEM), whose registry
  // holds no user's shell; else empty.
  virtual std::string SystemAccount() { return {}; }
  // Why no run can begin, in a sentence for the person; empty when one can.
  virtual std::string CannotStart() { return {}; }
  // The user's registry and the folder of the installer's own state.
  virtual Registry& registry() = 0;
  virtual std::string StateFolder() = 0;
  // What ends a line of history.log, as the platform's own editors write it.
  virtual const char* HistoryLineEnd() = 0;
  // The exit status when another installation is in progress.
  virtual int BusyStatus() = 0;
  // How the person's system spells the options and the exit statuses the messages name.
  virtual msg::Spelling Words() { return msg::Spelling::kPosix; }

  // Text for the person outside any run: help, the version, a report, a command line not
  // understood (`error`). `quiet`: nobody is to be asked to look at anything, so it never waits
  // for a person.
  virtual void Say(const std::string& text, bool error, bool quiet, Layout layout = Layout::kProse) = 0;
  // Something that is no failure of the run (a history that could not be written).
  virtual void Warn(const std::string& text) = 0;
  // The last words of a run that succeeded: to the console where there is one, never in a box.
  virtual void Note(const std::string& text) { (void)text; }
  // What shows the run: a window, the console, or nothing (`quiet`, or a run that only
  // `reports`). It lives as long as the host.
  virtual UserInterface& Display(bool quiet, bool reports) = 0;
  // Runs `run` while the display is up; its exit status.
  virtual int RunShown(const std::function<int()>& run) { return run(); }
  // Opens the log file at `path` for appending, lines ended as the platform's editors expect
  // from text written with '\n'; why it could not be, in the system's words, where it could
  // not.
  virtual std::string OpenLog(std::ofstream& log, const std::string& path) = 0;
};

// The whole program; its exit status.
int RunProgram(const std::vector<std::string>& args, Host& host);

}  // namespace mi
