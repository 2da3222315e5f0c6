// The installer's run: reads the package's module list and installs every record into its
// course, showing progress in the window. Form1 owns the run's state; each step is done by the
// subsystem that knows it, through the file system, registry and user interface it is given.
//
// A run first works every record out against a staged view of the courses, so that nothing
// changes unless the whole package can be installed; then it carries the changes out as one
// transaction, and shows the progress that was worked out as the changes are made.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/progress_recorder.h"
#include "app/record_report.h"
#include "app/transaction/plan.h"
#include "app/transaction/transaction.h"
#include "course/layout.h"
#include "modulelist/module_list.h"
#include "platform/batch_file_system.h"
#include "platform/install_lock.h"
#include "platform/lock_wait.h"
#include "platform/registry.h"
#include "platform/stop.h"
#include "pages/module_pages.h"
#include "platform/user_interface.h"

namespace mi {

class StagedFileSystem;

// The process's exit status.
enum ExitStatus : int {
  kExitOk = 0,       // every record installed, or there was nothing to install
  kExitFailed = 1,   // a record could not be installed; the reason was shown
  kExitNoShell = 2,  // the shell is not installed; its message was shown
};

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
  // Work the package out and report, changing nothing (no course, registry value, journal or
  // history line).
  bool check = false;
  // Only put back a stopped run, this user's or one beside the courses, and install nothing.
  bool recover = false;
  // A record whose module is in its course already replaces that module's pages.
  bool replace = false;
  // Take module `remove_module` out of course `remove_course`, rather than install.
  bool remove = false;
  std::string remove_course = {};
  int remove_module = 0;
  // List the courses (or only `list_course`), their modules and TotalMods, rather than install.
  bool list = false;
  std::string list_course = {};
  // Says, for this user, whether each record of the package is installed; changes nothing, and
  // takes no lock that an installation waits on.
  bool status = false;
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



class Form1 {
 public:
  explicit Form1(const Environment& env);

  // The whole run, from the first repaint to the last record; returns the exit status.
  ExitStatus Run();

  // What a check found, for each record, and its verdict in the last line.
  const std::string& report() const { return report_; }

 private:
  class Staging;

  // Puts back what a stopped run of this user's changed, and what any stopped run changed in
  // the shell's folder, saying so in the status display; takes the locks of those folders.
  Status RecoverInterrupted(Transaction& transaction, const std::string& shell_folder);
  // Takes the lock of a folder that holds courses, for the rest of the run.
  Status LockCourses(const std::string& courses_folder);
  // Takes `lock`, waiting for it as long as env_.lock_wait allows, saying once who holds it;
  // false when it is still held, or the run was asked to stop while it waited.
  Result<bool> TakeLock(InstallLock& lock);
  // Carries the plan out, replaying the progress `recorder` kept while it was worked out.
  Status MakeChanges(Transaction& transaction, InstallPlan plan, const std::string& shell_folder,
                     ProgressRecorder& recorder);

  // Refuses a link, a pipe or a device among the package's pages, question and image files,
  // naming it; the installation and the check ask it once, before anything is worked out.
  Status CheckPackageEntries();
  // Reads and checks the whole module list; false when the package has none.
  Result<bool> OpenInfoFile();
  // Takes the next record into the run state; false at the end of the list.
  bool NewModuleExist();
  void CloseInfoFile();
  // Works every record out on a staged view of the courses and the registry, showing its
  // progress to `recorder`; the changes it would make, or why the package is refused.
  Result<InstallPlan> PlanRecords(ProgressRecorder& recorder, bool* no_shell);
  // Installs the current record into its course, on the staged file system and registry; what
  // that does.
  Result<RecordReport> InsertModule();
  // Opens the gap after `last_page_num` in the course's numbering and fills it with the
  // package's pages; refuses two page bodies with one number.
  Status RenumberPages(int16_t last_page_num, RecordReport& report);
  // Puts the package's pages in the place of the course's `pages` of the same module.
  Status ReplacePages(const std::vector<PageBody>& pages, RecordReport& report);
  // Takes env_.remove_module out of env_.remove_course, on the staged view; what that does.
  Result<RecordReport> RemoveModule();
  // Works the removal out on a staged view, showing its progress to `recorder`.
  Result<InstallPlan> PlanRemoval(ProgressRecorder& recorder);
  // Lists the courses in `shell_folder` (or the one asked for) into the report.
  ExitStatus List(const std::string& shell_folder);
  ExitStatus ShowStatus(const std::string& shell_folder);
  // The state of the record in the run state, for this user.
  Result<RecordState> StateOfRecord();
  // The record's module, by the module number in the package's page names (none where the
  // package lacks the record's first page), the course's pages of it in `content`, and whether
  // those are the package's pages: what installing and the status both ask first.
  struct ModuleInCourse {
    std::optional<int> module;
    std::vector<PageBody> present;
    bool same = false;
  };
  Result<ModuleInCourse> FindModuleInCourse(BatchFileSystem& fs, const std::string& content,
                                            const std::string& package_content);
  // The folder of course `course_name` in the shell's folder, as the system resolves it.
  Result<std::string> CourseFolder(const std::string& course_name);
  // A folder in the shell's folder as the registry spells it, spelt as the system resolves it.
  std::string AsResolved(std::string folder) const;
  // Refuses the course in destination_folder_ while it holds a Temp folder left by a run that
  // did not finish.
  Status CheckNoTempLeft();
  // Refuses a course folder, or a folder in it that the run works in, that is a link (or a
  // junction), and a link, pipe or device among the files in them: nothing of a course is
  // changed or read through a link.
  Status CheckNoLinksInCourse();
  // Refuses a read-only question or image file of the course that a package's file of the same
  // name would replace, as the copy would be refused: a check then says what the installation
  // meets, and an installation refuses before any change.
  Status CheckNoReadOnlyReplaced(const std::vector<SupportingFolder>& brought);
  // Refuses a folder the record would change that this user may not change (no permission, a
  // read-only volume), as its first change would fail.
  Status CheckFoldersCanChange(const std::vector<SupportingFolder>& brought);
  // The package's folders of question and image files that are there, with the course's folders
  // their files go to.
  Result<std::vector<SupportingFolder>> FoldersBrought();
  // The course's folder as the report shows it: spelt as it is on disk where it is there.
  std::string CourseFolderShown();
  // The folder the installer was started from, as shown, where it is not the package folder and
  // holds a module list; empty otherwise.
  std::string PackageStartedFrom();
  // Deletes `pages` of the course in destination_folder_, bodies and text files, on the staged
  // view; each is shown on `shown`, where given.
  Status DeletePages(const std::vector<PageBody>& pages, UserInterface* shown);
  // Carries a removal out, or reports what it would do; the exit status.
  ExitStatus Remove(Transaction* transaction, const std::string& shell_folder);

  ExitStatus Fail(const std::string& message);
  // Shows why the run ends; another installation in the way ends it with env_.busy_status.
  ExitStatus Fail(const Error& error);
  // The stop's exit status, once one was asked for; else 0.
  int StopStatus() const { return env_.stop == nullptr ? 0 : env_.stop->status(); }
  // Ends a run that was asked to stop, saying whether it had changed anything (all of which was
  // put back).
  ExitStatus Stopped(bool changed);
  // The end of --recover: what was put back, if anything.
  ExitStatus Recovered();
  // The check of --check: the package worked out as an installation would, nothing changed.
  ExitStatus Check(const std::string& shell_folder);
  // The package alone, when no course can be reached: its module list, and each record's pages.
  ExitStatus CheckPackageAlone();
  ExitStatus Refused(const std::string& message);
  void AppendHistory(const std::string& line);
  // Says something that is no failure of the run (env_.warn).
  void Warn(const std::string& text);

  Environment env_;
  BatchFileSystem* fs_ = nullptr;  // where InsertModule works: the staged file system
  Registry* registry_ = nullptr;
  UserInterface* ui_ = nullptr;
  StagedFileSystem* staged_ = nullptr;

  // Run state.
  ModuleRecord record_;
  std::string destination_folder_;
  std::string shell_folder_as_given_, shell_folder_;  // the folder of the courses, and as resolved
  std::vector<ModuleRecord> records_;
  size_t next_record_ = 0;
  std::map<std::string, std::unique_ptr<InstallLock>> courses_locks_;
  std::set<std::string> courses_without_links_;  // course folders CheckNoLinksInCourse found sound
  std::vector<RecordReport> reports_;  // of the records worked out in full
  size_t already_installed_ = 0;  // of them, records whose module the course holds as it is
  std::string report_;
  std::optional<PutBack> recovered_;  // what the start put back of a stopped run
  bool changes_begun_ = false;         // whether the transaction began to change anything
};

}  // namespace mi
