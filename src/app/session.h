// One run of the installer, whatever its command: takes the user's lock and those of the folders
// that hold courses, finds the shell's folder and confines the run beneath it, puts back a
// stopped run, then hands over to the command (the table in command.h). A plan a command worked
// out is carried out by the session's runner: the transaction, or, for a dry run (--check),
// only the checks the transaction would meet first, as ninja swaps its command runner. The
// session also writes the history, and is the one place where the run's failure is said.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/command.h"
#include "app/exit_status.h"
#include "app/json_report.h"
#include "app/progress_recorder.h"
#include "app/transaction/plan.h"
#include "app/transaction/transaction.h"
#include "platform/copy_ahead.h"
#include "platform/file_system.h"
#include "platform/install_lock.h"
#include "platform/lock_wait.h"
#include "platform/registry.h"
#include "platform/stop.h"
#include "platform/user_interface.h"

namespace mi {

// What the run works with.
struct Environment {
  FileSystem& fs;
  Registry& registry;
  UserInterface& ui;
  InstallLock& lock;
  std::string package_folder;  // the folder of the executable, or the one given with --package
  std::string state_folder;    // the user's folder for the journal
  // The lock of the folder that holds courses, which every installer that reaches those courses
  // takes; none where not given.
  std::function<std::unique_ptr<InstallLock>(const std::string& courses_folder)> lock_courses = nullptr;
  // What the run does.
  Command command = Command::kInstall;
  // A dry run: the command is worked out and reported, and nothing is changed (no course,
  // registry value, journal or history line).
  bool check = false;
  // A record whose module is in its course already replaces that module's pages.
  bool replace = false;
  // Reports (a check, the status, a listing) as one JSON document.
  bool json = false;
  // The course and module --remove takes out; none named: the package's modules.
  std::string remove_course = {};
  int remove_module = 0;
  // The course --list shows; none named: every course.
  std::string list_course = {};
  // The exit status when another installation is in progress, which deployment tools try
  // again on: 75 on Linux (EX_TEMPFAIL), 1618 on Windows (the Windows Installer's).
  int busy_status = kExitFailed;
  // How long a lock another installation holds is waited for (--wait); not at all by default.
  LockWaiting lock_wait = {};
  // A stop asked for by the person or the system; the run then ends with the exit status it
  // asks for, once it has put back what it changed. None where not given.
  const StopRequest* stop = nullptr;
  // Where the file system writes a plan's copies ahead while the pages are renamed; none where
  // it cannot.
  CopyAhead* copy_ahead = nullptr;
  // Appends one line to the user's history of installations; none where not given.
  std::function<Status(const std::string& line)> append_history = nullptr;
  // Says something that is no failure of the run (a history that could not be written).
  std::function<void(const std::string& text)> warn = nullptr;
  // Says what a run that succeeded did, as its last words on the console and in the log; none
  // where not given.
  std::function<void(const std::string& text)> tell_done = nullptr;
  // The folder the installer was started from (a command prompt's, a shortcut's), where it is
  // known: a package there, not beside the installer, is named when the module list is missing.
  std::string current_folder = std::string();
  // The package folder was given on the command line: the package beside the installer, or in
  // the folder it was started from, is not the one it reads.
  bool package_given = false;
};

// Carries out a plan that a command worked out on the staged view.
class PlanRunner {
 public:
  virtual ~PlanRunner() = default;
  // Makes the plan's changes, replaying the progress `recorder` kept while it was worked out;
  // `changed` says afterwards whether any change was begun.
  virtual Status Carry(InstallPlan plan, ProgressRecorder& recorder, bool* changed) = 0;
};

class Session {
 public:
  explicit Session(const Environment& env);
  ~Session();

  // The whole run, from the first repaint to the command's last word; the exit status.
  ExitStatus Run();
  // What a command that reports (a check, a listing, the status) found: its text, or with
  // --json the JSON document.
  const std::string& report() const { return report_; }
  // The JSON document the reporting command fills in, with --json; null without.
  JsonDocument* json() { return json_ ? &*json_ : nullptr; }

  // For the commands.
  const Environment& env() const { return env_; }
  FileSystem& fs() const { return env_.fs; }
  UserInterface& ui() const { return env_.ui; }
  bool dry_run() const { return env_.check; }
  // The folder of the courses as the system resolves it; empty where the shell is not installed.
  const std::string& shell_folder() const { return shell_folder_; }
  // A folder in the shell's folder as the registry spells it, spelt as the system resolves it.
  std::string AsResolved(std::string folder) const;
  // The folder of course `course_name` in the shell's folder, as `registry` has it and as the
  // system resolves it.
  Result<std::string> CourseFolder(Registry& registry, const std::string& course_name) const;
  // The package folder as the person sees it.
  std::string PackageShown() const;
  // The folder the installer was started from, as shown, where it is not the package folder and
  // holds a module list; empty otherwise.
  std::string PackageStartedFrom() const;
  // Takes the lock of a folder that holds courses, for the rest of the run.
  Status LockCourses(const std::string& courses_folder);
  // The transaction of a run that changes courses (none in a dry run or a report).
  Transaction* transaction() { return transaction_.get(); }
  // A transaction over the run's file system and registry, with this user's journal: the one a
  // run that changes courses carries its plan out with, or what a report asks about a stopped run.
  std::unique_ptr<Transaction> NewTransaction() const;
  // What the start put back of a stopped run, if anything.
  const std::optional<PutBack>& recovered() const { return recovered_; }

  // Carries `plan` out, or in a dry run only looks at what carrying it out would meet first.
  Status Carry(InstallPlan plan, ProgressRecorder& recorder);
  // Whether the plan's changes had begun when carrying it out failed or was stopped.
  bool changes_begun() const { return changes_begun_; }

  // How the run ends. A failure is said here: shown as an error, or, in a run that reports,
  // added to the report; another installation in the way ends it with the busy status.
  ExitStatus Fail(const Error& error);
  ExitStatus Fail(const std::string& message);
  // Ends a run that was asked to stop, saying whether it had changed anything (all of which was
  // put back).
  ExitStatus Stopped(bool changed);
  // The stop's exit status, once one was asked for; else 0.
  int StopStatus() const { return env_.stop == nullptr ? 0 : env_.stop->status(); }
  // Adds `text` to the report.
  void Report(const std::string& text) { report_ += text; }
  void ClearReport() { report_.clear(); }
  void AppendHistory(const std::string& line);
  // Says something that is no failure of the run (env_.warn).
  void Warn(const std::string& text);
  // The last words of a run that succeeded (env_.tell_done).
  void TellDone(const std::string& text);

 private:
  // The run up to the command's last word; Run turns what it reported into the JSON document.
  ExitStatus RunCommand();
  // Takes `lock`, waiting for it as long as env_.lock_wait allows, saying once who holds it;
  // false when it is still held, or the run was asked to stop while it waited.
  Result<bool> TakeLock(InstallLock& lock);
  // Puts back what a stopped run of this user's changed, and what any stopped run changed in
  // the shell's folder, saying so in the status display; takes the locks of those folders.
  Status RecoverInterrupted(const std::string& shell_folder);
  // What a dry run refuses before anything is worked out: another installation's lock on the
  // courses, a stopped run not put back yet.
  Status CheckBeforeDryRun();

  Environment env_;
  std::string shell_folder_as_given_, shell_folder_;
  std::map<std::string, std::unique_ptr<InstallLock>> courses_locks_;
  std::unique_ptr<Transaction> transaction_;
  std::unique_ptr<PlanRunner> runner_;
  std::optional<PutBack> recovered_;
  bool changes_begun_ = false;
  bool reporting_ = false;  // failures go into the report: the command only reports
  std::string report_;
  std::string failure_;  // the run's failure, as said
  std::optional<JsonDocument> json_;
};

}  // namespace mi
