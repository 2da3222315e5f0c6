// The installer's run: reads the package's module list and installs every record into its
// course, showing progress in the window. Form1 owns the run's state; each step is done by the
// subsystem that knows it, through the file system, registry and user interface it is given.
#pragma once

#include <string>
#include <vector>

#include "modulelist/module_list.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/user_interface.h"

namespace mi {

// The process's exit status.
enum ExitStatus : int {
  kExitOk = 0,       // every record installed, or there was nothing to install
  kExitFailed = 1,   // a record could not be installed; the reason was shown
  kExitNoShell = 2,  // the shell is not installed; its message was shown
};

inline constexpr char kNoShellMessage[] =
    "Shell not detected.  Please download and install the shell before installing any course content.";

class Form1 {
 public:
  Form1(FileSystem& fs, Registry& registry, UserInterface& ui, std::string package_folder);

  // The whole run, from the first repaint to the last record; returns the exit status.
  ExitStatus Run();

 private:
  enum class Outcome { kInstalled, kNoShell };

  // Reads and checks the whole module list; false when the package has none.
  Result<bool> OpenInfoFile();
  // Takes the next record into the run state; false at the end of the list.
  bool NewModuleExist();
  void CloseInfoFile();
  // Installs the current record into its course.
  Result<Outcome> InsertModule();

  ExitStatus Fail(const Error& error);

  FileSystem& fs_;
  Registry& registry_;
  UserInterface& ui_;
  const std::string package_folder_;

  // Run state.
  ModuleRecord record_;
  std::string destination_folder_;
  std::vector<ModuleRecord> records_;
  size_t next_record_ = 0;
};

}  // namespace mi
