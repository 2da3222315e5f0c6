#include "app/program.h"

#include <cstdio>

#include "app/session.h"
#include "app/history.h"
#include "app/messages.h"
#include "platform/install_lock.h"
#include "platform/clock.h"
#include "platform/names.h"
#include "platform/process.h"
#include "platform/stop.h"
#include "platform/ui/logging_ui.h"
#include "platform/text.h"

namespace mi {

namespace {

// A command line that was not understood: its message goes where the person or the deployment
// tool looks, and a log named on it gets the message too, as deployment tools read it.
int NotUnderstood(const std::vector<std::string>& args, const Error& error, Host& host) {
  const std::string message = error.Message();
  const CommandLineHints hints = HintsIn(args);
  if (hints.log) {
    std::ofstream log;
    (void)host.OpenLog(log, *hints.log);
    log << LogOpening(NowIso8601(), Options{}, host.PackageFolder(), {host.UserName(), host.MachineName(), args}) << '\n'
        << message << '\n'
        << LogClosing(NowIso8601(), Options{}, kExitFailed, false) << '\n';
  }
  host.Say(message, true, hints.quiet, Layout::kColumns);  // the help follows the complaint
  return kExitFailed;
}

}  // namespace

std::string Host::PackageFolderAt(const std::string& given) {
  const bool absolute = given.starts_with('/') || given.starts_with('\\') || (given.size() > 1 && given[1] == ':');
  return fs().ResolvedPath(absolute ? given : JoinPath(CurrentFolder(), given));
}

int RunProgram(const std::vector<std::string>& args, Host& host) {
  msg::SpeakAs(host.Words());
  auto parsed = ParseCommandLine(args);
  if (!parsed.ok()) return NotUnderstood(args, parsed.error(), host);
  const Options& options = parsed.value();
  if (options.help || options.version) {
    host.Say(options.help ? Usage() : VersionText(), false, false, options.help ? Layout::kColumns : Layout::kProse);
    return kExitOk;
  }
  // A check or a listing changes nothing: it only reports, and ends at once when stopped.
  // Anything else is stopped (Ctrl-C, a closed terminal or console, logoff, a plain kill) at
  // its next safe point, which puts back what it changed before the program ends.
  const bool reports = OnlyReports(options.command, options.check);
  if (!reports) CatchStops();
  UserInterface* shown = &host.Display(options.quiet, reports);

  // The run's record, appended to the log file; a log that cannot be opened ends the run here.
  const std::string package_folder =
      options.package && InfoOf(options.command).reads_package ? host.PackageFolderAt(*options.package)
                                                               : host.PackageFolder();
  std::ofstream log;
  std::unique_ptr<LoggingUi> logging;
  if (options.log) {
    const std::string why = host.OpenLog(log, *options.log);
    if (!log.is_open() || !log) {
      host.Say(msg::LogNotOpened(*options.log, why), true, options.quiet);
      return kExitFailed;
    }
    log << LogOpening(NowIso8601(), options, package_folder, {host.UserName(), host.MachineName(), args}) << '\n';
    logging = std::make_unique<LoggingUi>(*shown, log);
    shown = logging.get();
  }

  int status = kExitFailed;
  if (const std::string cannot = host.CannotStart(); !cannot.empty()) {
    shown->ShowError(cannot);
  } else {
    const std::string state_folder = host.StateFolder();
    // A check changes nothing, not even a lock file.
    const LockUse use = reports ? LockUse::kRead : LockUse::kChange;
    auto lock = MakeInstallLock(state_folder, use);
    Environment env{host.fs(), host.registry(), *shown, *lock, package_folder, state_folder,
                    [use](const std::string& folder) { return MakeCoursesLock(folder, use); }};
    ApplyOptions(options, &env);
    env.current_folder = CurrentFolder();
    env.busy_status = host.BusyStatus();
    env.stop = &ProcessStop();
    env.copy_ahead = host.copy_ahead();
    env.append_history = HistoryIn(host.fs(), state_folder, host.HistoryLineEnd());
    // What a package or a course names reaches the terminal and the log as text, never as
    // control characters.
    env.warn = [&](const std::string& text) {
      const std::string shown_text = ShownText(text, true);
      host.Warn(shown_text);
      if (log.is_open()) log << shown_text << '\n';
    };
    env.tell_done = [&](const std::string& text) {
      const std::string shown_text = ShownText(text, true);
      if (!options.quiet) host.Note(shown_text);
      if (log.is_open()) log << shown_text << '\n';
    };
    Session session(env);
    status = host.RunShown([&] { return static_cast<int>(session.Run()); });
    if (reports) {
      const std::string report = ShownText(session.report(), true);
      if (log.is_open()) log << report;
      host.Say(report, false, options.quiet, Layout::kColumns);
    }
  }
  // The system's own account reads its own registry, where no user's shell is: said after the
  // shell's message, which stays as it is.
  if (status == kExitNoShell) {
    if (const std::string account = host.SystemAccount(); !account.empty()) {
      const std::string line = msg::ShellReadAsAccount(account);
      host.Warn(line);
      if (log.is_open()) log << line << '\n';
    }
  }
  if (log.is_open()) {
    const int stop = ProcessStop().status();
    log << LogClosing(NowIso8601(), options, status, stop != 0 && status == stop) << '\n';
    log.close();
    // A log that filled its disk, or whose drive went away, is not taken for a record of the run.
    if (log.fail()) host.Warn(msg::LogNotWritten(*options.log));
  }
  std::fflush(stdout);
  std::fflush(stderr);
  StopsHandled();
  return status;
}

}  // namespace mi
