// module-installer on Linux: installs the module package in the folder of this executable.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/form1.h"
#include "platform/install_lock.h"
#include "platform/posix/file_system_posix.h"
#include "platform/posix/heap_posix.h"
#include "platform/posix/registry_posix.h"
#include "platform/process.h"
#include "platform/stop.h"
#include "platform/ui/console_ui.h"
#include "platform/ui/other_uis.h"
#include "platform/ui/window.h"

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

int main(int argc, char** argv) {
  // Output that cannot be written (a pipe whose reader has gone) is lost, and the installation
  // goes on: the signal would stop it in the middle of its changes.
  ::signal(SIGPIPE, SIG_IGN);
  mi::PrepareHeap(30 << 20);
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = mi::ParseCommandLine(args);
  if (!parsed.ok()) {
    const std::string message = parsed.error().Message();
    std::cerr << message << '\n';
    // A log named on the command line gets the message too, as deployment tools read it.
    if (const auto hints = mi::HintsIn(args); hints.log) {
      std::ofstream log(*hints.log, std::ios::app | std::ios::binary);
      log << mi::LogOpening(mi::NowIso8601(), mi::Options{}, mi::ExecutableFolder()) << '\n' << message << '\n'
          << mi::LogClosing(mi::NowIso8601(), mi::Options{}, mi::kExitFailed, false) << '\n';
    }
    return mi::kExitFailed;
  }
  const mi::Options& options = parsed.value();
  if (options.help || options.version) {
    std::cout << (options.help ? mi::Usage() : mi::VersionText()) << '\n';
    return mi::kExitOk;
  }
  // Ctrl-C, a closed terminal or a plain kill stops an installation at its next safe point,
  // which puts back what it changed before the program ends. A check changes nothing, and
  // ends at once.
  // A check or a listing changes nothing: it only reports.
  const bool reports = options.check || options.list;
  if (!reports) mi::CatchStops();

  // The window where there is a desktop to show it on, unless nobody is to be asked anything or
  // only a report is wanted; else the console.
  std::unique_ptr<mi::UserInterface> window;
  if (!options.quiet && !reports && (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"))) window = mi::MakeWindowUi();
  mi::ConsoleUi console(std::cout, std::cerr);
  mi::QuietUi quiet(&std::cerr);
  std::unique_ptr<mi::StopAwareUi> stop_aware;
  if (window) stop_aware = std::make_unique<mi::StopAwareUi>(*window, quiet, mi::ProcessStop());
  mi::UserInterface* shown = options.quiet || reports ? static_cast<mi::UserInterface*>(&quiet)
                             : window                        ? static_cast<mi::UserInterface*>(stop_aware.get())
                                                             : &console;

  // The run's record, appended to the log file; a log that cannot be opened ends the run here.
  const std::string package_folder = mi::ExecutableFolder();
  std::ofstream log;
  std::unique_ptr<mi::LoggingUi> logging;
  if (options.log) {
    log.open(*options.log, std::ios::app | std::ios::binary);
    if (!log) {
      shown->ShowMessage(mi::LogNotOpened(*options.log));
      return mi::kExitFailed;
    }
    log << mi::LogOpening(mi::NowIso8601(), options, package_folder) << '\n';
    logging = std::make_unique<mi::LoggingUi>(*shown, log);
    shown = logging.get();
  }
  mi::UserInterface& ui = *shown;

  // The user's registry file and state folder are found through HOME, unless the XDG variables
  // name them: without either, the installer cannot tell whose they are.
  int status = mi::kExitFailed;
  mi::PosixFileSystem fs;
  if (!IsSet("HOME") && (!IsSet("XDG_CONFIG_HOME") || !IsSet("XDG_STATE_HOME"))) {
    ui.ShowMessage(
        "Nothing was installed: the environment variable HOME is not set, so the installer cannot find the user's "
        "registry file or its own folder for its journal and lock. Start it from the user's own session, or set "
        "HOME, and try again.");
  } else {
    mi::FileRegistry registry(mi::FileRegistry::DefaultPath());
    const std::string state_folder = mi::StateFolder();
    // A check changes nothing, not even a lock file.
    const mi::LockUse use = reports ? mi::LockUse::kRead : mi::LockUse::kChange;
    auto lock = mi::MakeInstallLock(state_folder, use);
    mi::Environment env{fs, registry, ui, *lock, package_folder, state_folder,
                        [use](const std::string& folder) { return mi::MakeCoursesLock(folder, use); }};
    mi::ApplyOptions(options, &env);
    env.busy_status = 75;  // EX_TEMPFAIL: try again later
    env.stop = &mi::ProcessStop();
    env.copy_ahead = &fs;
    env.append_history = mi::HistoryIn(fs, state_folder, "\n");
    env.warn = [&](const std::string& text) {
      std::cerr << text << '\n';
      if (log.is_open()) log << text << '\n';
    };
    mi::Form1 form(env);
    status = form.Run();
    if (reports) {
      std::cout << form.report() << std::flush;
      if (log.is_open()) log << form.report();
    }
  }
  if (log.is_open()) {
    log.flush();
    const int stop = mi::ProcessStop().status();
    log << mi::LogClosing(mi::NowIso8601(), options, status, stop != 0 && status == stop) << '\n';
  }
  return status;
}
