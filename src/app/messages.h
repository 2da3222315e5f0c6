// The sentences the installer says to a person: its messages, headings, notes and warnings, the
// lines of its reports (the check's, the status's, the listing's) and of its history; defined by
// topic in messages*.cc, each file named at its section below. Each is made from the facts it is
// given (a record's line and course, a folder, a file, an error); the code that found them says
// nothing to the person in words of its own.
//
// What stays where a fault is found is its short reason, as LevelDB's Status::IOError(fname,
// strerror) carries one: what could not be done, to which path, and why in a clause, in the
// system's words or the installer's ("it is a symbolic link", "the course name must not hold a
// drive letter"), which may end in a short hint of what to change (": remove it from the module
// list"). Error::Message joins those into one sentence. Where the person is told more than that
// (a sentence of its own, what to do next, a message written out in full), the code that found
// the fault, below this one, returns the facts as a Finding (platform/status.h), and InWords
// says them here; code at this level calls the functions here itself.
//
// Elsewhere still: the command line's help (command_line.cc's table of options), the log's
// first and last lines (the table of commands, commands.cc); the progress headings of the page renumbering (pages/renumber.cc); the
// window's title and the reason it gives Windows for holding up a logoff (platform/ui), which
// cannot reach these.
#pragma once

#include <string>
#include <vector>

#include "app/record_report.h"
#include "platform/file_system.h"
#include "platform/install_lock.h"
#include "platform/status.h"

namespace mi {
struct PutBack;           // of a stopped run, as the transaction tells it
struct ShellPathRefusal;  // the registry value that names the shell's folder, refused (course_folder.h)
}  // namespace mi

namespace mi::msg {

// How the person's system spells the installer's options and exit statuses: "--replace", 75
// and 128 + the signal on Linux; "/replace", 1618 and 1602 on Windows, where the person
// double-clicked the program and types its options at a command prompt, if at all.
enum class Spelling { kPosix, kWindows };
// Set once as the program starts, from its host; kPosix until then.
void SpeakAs(Spelling spelling);
Spelling Speaking();
// The option `name` ("replace") as the person types it: "--replace", or "/replace".
std::string Option(const std::string& name);

// `error` in the words the person is told (messages_findings.cc): the finding it carries, of the
// code that says nothing in words of its own (the transaction's findings.h; a refused registry
// value, a hidden page file, a module list cut short), made into its sentence or its whole
// reason, keeping the error's kind; an error that carries none as it is. Every function here that
// is given an error says it so, and so does the one place that says a run's failure
// (Session::Fail): code that says an error in other words passes it through this first.
Error InWords(const Error& error);

// Headings of the progress window, short enough for its label at any resolution.
inline constexpr char kCopyingHeading[] = "Copying files";
inline constexpr char kUndoingHeading[] = "Undoing a stopped run";
inline constexpr char kPuttingBackHeading[] = "Putting back the changes";  // a failed or stopped run
inline constexpr char kRemovingHeading[] = "Removing the module's files";
// The progress's detail line where only some lines are shown: one in `stride` of a step's lines,
// or of all the steps' lines together.
std::string SampledLines(size_t stride);
std::string SampledSteps(size_t stride);

inline constexpr char kNoShell[] =
    "Shell not detected.  Please download and install the shell before installing any course content.";
inline constexpr char kStopped[] = "Stopped: every change was put back.";
inline constexpr char kStoppedBefore[] = "Stopped: nothing was installed.";
inline constexpr char kBusy[] =
    "Another installation of course modules is in progress. Start this one again when it has finished.";
// The same, saying who holds the lock, the lock file and whose it is, where that is known, and
// the way out where no installation holds it.
std::string Busy(const InstallLock::Holding& held);
// The same while the run waits for it (--wait), up to `seconds`.
std::string WaitingForLock(const InstallLock::Holding& held, long long seconds);
inline constexpr char kNothingToRecover[] = "There was no stopped installation to put back.";
// What to do about a file that another program held open for longer than the run waits: said
// after the error that names the file and, where the system tells, the program.
inline constexpr char kInUseWhatToDo[] =
    "Close the shell, and any other program that may have that file open, then start the installer again.";
std::string WithInUseWhatToDo(const std::string& said);

// --- Before the run (messages.cc) ---
std::string LogNotOpened(const std::string& path, const std::string& why);
std::string LogNotWritten(const std::string& path);
inline constexpr char kNoHome[] =
    "Nothing was installed: the environment variable HOME is not set, so the installer cannot find the user's "
    "registry file or its own folder for its journal and lock. Start it from the user's own session, or set "
    "HOME, and try again.";

// Run as root with another user's registry file or own folder.
// Said after kNoShell when the installer runs as the system's own account (root, SYSTEM).
std::string ShellReadAsAccount(const std::string& account);
std::string RootInOthersFolder(const std::string& path, const std::string& user);

// --- The run (messages.cc) ---
// `started_from_shown`: the folder the installer was started from, which holds a module list,
// where it is not the package folder; empty otherwise.
std::string NoModuleList(const std::string& package_shown, const std::string& started_from_shown);
// The package folder given with --package does not exist (`exists` false) or holds no info.txt;
// `check`: said by a check.
std::string NoPackageGiven(const std::string& package_shown, bool exists, bool check);
std::string NoModulesListed(const std::string& list_shown);
// A note of the plan, said before the changes are made.
std::string NoteOfRecord(const RecordReport& report, const std::string& note);
std::string CourseWillBeCreated(const std::string& folder_shown);
std::string ProceedingModuleMissing(int proceeding, int module_num);
// A record skipped because its course holds the package's module as it is.
std::string AlreadyInstalled(const RecordReport& report);
// A record whose module the course holds as the package has it, for which only this user's
// TotalMods was written.
std::string RegisteredForUser(const RecordReport& report);
// The last words of a run that installed the record's module.
std::string InstalledClosing(const RecordReport& report);
// Said when every record was skipped: the skipped records' lines, and that nothing changed.
std::string NothingChanged(const std::string& skipped, size_t records);
// A record that cannot be installed; a check says what an installation would do.
std::string RecordCannotBeInstalled(int line, const std::string& course, const Error& why, bool check);
// `said`, with "Nothing was installed." before it where it does not begin so already.
std::string NothingInstalledFirst(const std::string& said);
// The end of a transaction that failed: whether what it changed was all put back.
Error NothingInstalledAfterChanges(const Error& why, bool put_back);

// --- Refusals of the run (messages_refusals.cc) ---
// The registry value that names the shell's folder, with the value as it reads and what to put
// there instead.
Error ShellFolderRefused(const ShellPathRefusal& refusal);
// What to do about a page file that is hidden or a system file, and about a module list saved as
// UTF-16 that is cut short: said after the reason of their refusal.
inline constexpr char kHiddenPageWhatToDo[] =
    "Clear its hidden and system attributes (or remove it) and start the installation again";
inline constexpr char kModuleListWhatToDo[] =
    "Open it in Notepad, check its last line, and save it again as UTF-8 or Unicode";
// A course holding the package's module, other than the package has it, without --replace.
Error HoldsModuleAlready(const std::string& course, const std::string& folder_shown, int module,
                         const std::string& pages);
Error TempFolderLeft(const std::string& folder_shown);
// A package without its Content folder.
Error NoPackageContent(const std::string& content_shown);
// A link, a pipe or a device in the package, which is never read through nor copied.
Error SpecialInPackage(const std::string& path_shown, bool check);
// The package's Content, Questions or Images folder is itself a link, not a folder.
Error PackageFolderIsALink(const std::string& path_shown, bool check);
// A file or folder of the package whose name holds a control character.
Error ControlInPackageName(const std::string& path_shown, bool check);
// A course folder, or a folder or file in it, that is a link (a junction, a pipe, a device).
Error LinkInCourse(const std::string& path_shown, bool folder);
Error PagesNotInARow(const std::string& operation, const std::string& folder_shown, const std::string& first,
                     const std::string& last, const char* so);
// What a gap or doubled page numbers after the insertion point add to the renumbering's error.
Error InTheWayOfRenumbering(Error error, const std::string& doubles, const std::string& gap, int last_page);

// --- Removal (messages_refusals.cc) ---
Error NoSuchCourseFolder(const std::string& course, const std::string& folder_shown);
std::string NoSuchCourse(const std::string& course, const std::string& folder_shown);
Error NoPageOfModule(const std::string& course, int module);
Error RemovalRefused(const Error& why, bool check);
std::string CanBeRemoved();
std::string Removed(const RecordReport& report);
// --remove beside a package, with no course and module named (messages_commands.cc).
Error NoModuleListToRemove(const std::string& package_shown);
Error ModuleNotThePackages(const std::string& course, int module);
Error RecordNotRemoved(int line, const std::string& course, const Error& why);
std::string PackageCanBeRemoved(size_t modules);
std::string NothingToRemove(const std::string& package_shown);
// A command line not understood (messages_commands.cc): what was not, with the usage after it.
std::string CommandLineNotUnderstood(const std::string& what, const std::string& usage);
std::string NotAnOption(const std::string& arg);
std::string TakesNoValue(const std::string& arg);
std::string TwoCommands(const std::string& first, const std::string& second);
std::string RemoveNeedsCourseAndModule(const std::string& arg);
std::string RemoveNeedsModuleNumber(const std::string& arg, const std::string& module);
std::string NeedsLogFile(const std::string& arg);
std::string NeedsPackageFolder(const std::string& arg);
std::string WaitNeedsSeconds(const std::string& arg, const std::string& seconds);
std::string UnknownOption(const std::string& arg);
std::string JsonWithoutReport(const std::string& arg);
// `modifier` as written beside `command` as written (empty: installing, which no option names).
std::string CheckOfNoChange(const std::string& modifier, const std::string& command);
std::string ModifierMeansNothing(const std::string& modifier, const std::string& command, bool with_check);
// The verdict of a check that refused the records on `lines` of a list of `records`.
Error RecordsRefused(const std::vector<int>& lines, size_t records);

// --- Stopped runs (messages_stopped.cc) ---
// "of the package in "..." into Algebra, begun 2026-12-16T09:30:00+01:00", each part where the
// journals tell it.
std::string DescribeStoppedRun(const FileSystem& fs, const PutBack& run);
std::string Recovered(const FileSystem& fs, const PutBack& run);
Error CouldNotUndo(const Error& why);
std::string PutBackDetail(const std::string& courses);
std::string StartAgainIn(const std::string& package_shown);
Error CheckWhileStopped(const FileSystem& fs, const PutBack& run);
std::string ListWhileStopped(const FileSystem& fs, const PutBack& run);
Error StoppedButNotPutBack(const Error& why);
Error FailedAndNotPutBack(Error error, const Error& undo);
Error FolderAway(const std::string& folder_shown);
// A run whose changes are complete, but whose end the disk could not be made to keep.
std::string NotConfirmedOnDisk(const Error& why);
Error PutBackFolderAway(const std::string& folder_shown);
// What an undoing left as it is because someone changed it after the run stopped: a file at a
// copy's name that the run did not write; a page whose old name another file took. And the
// error that names them all, whose journal is kept.
std::string LeftCopy(const std::string& file_shown);
std::string LeftRename(const std::string& file_shown, const std::string& old_shown);
Error LeftAsTheyAre(const std::vector<std::string>& left);
// A journal beside the courses cut short (no last line) whose changes are seen in the courses
// all the same (`seen`): it was damaged after its run began, so it is not followed, and kept
// at its name, which holds installations there until someone removes it.
Error CutJournalWithChanges(const std::string& journal_shown, const std::string& seen, const std::string& courses_shown);
Error DamagedJournal(const std::string& journal_shown, const std::string& problem, const std::string& courses_shown,
                     const std::string& kept_shown);
// A stopped run beside the courses in `courses_shown` whose journal another user (`user`) wrote,
// begun at `began` where its journal tells it: only its writer, or an administrator, puts it
// back, and until then nothing is installed in those courses.
Error OthersStoppedRun(const std::string& user, const std::string& began, const std::string& courses_shown);
// A folder another user made at the name of the journal beside the courses, which holds no run
// of the installer's that could be put back: not followed, not removed.
Error OthersJournalFolder(const std::string& user, const std::string& folder_shown);
// Something other than a folder (a link, a file) at the name of the journal beside the courses.
Error NoJournalFolder(const std::string& folder_shown, const std::string& what);
// A files' journal beside the courses that names what lies outside them (or is of the older
// kind, which is followed only from the user's own folder): set aside, nothing it names changed.
Error UntrustedJournal(const std::string& journal_shown, const std::string& problem, const std::string& courses_shown,
                       const std::string& kept_shown);

// --- The status (messages_check.cc) ---
Error NoPageOfPackage(int page, const std::string& content_shown);
std::string DescribeRecordState(const RecordState& state);
std::string RecordStateUnknown(int line, const std::string& course, const Error& why);
std::string StatusVerdict(size_t installed, size_t records);

// --- The check's report and the listing (messages_check.cc; NoModuleListToCheck, messages.cc) ---
std::string DescribeRecord(const RecordReport& report);
std::string NoModuleListToCheck(const std::string& package_shown, const std::string& started_from_shown);
std::string NothingToCheck();
std::string CanBeInstalled();
// The check's last line when every record is installed already, for this user too.
std::string InstalledAlready();
std::string RecordOfPackageAlone(int line, const std::string& course);
std::string PackagePagesAlone(int first_page, int pages, int module);
std::string NoCourseChecked();
std::string WrongRecord(int line, const std::string& course, const Error& why);
std::string PackageSound();
std::string CourseListed(const std::string& course, const std::string& folder_shown,
                         const std::optional<std::string>& total);
std::string NoPages();
std::string NoCourses(const std::string& folder_shown);

// --- The history: one line per run, tab-separated (messages_history.cc) ---
std::string HistoryInstalled(const std::string& package_shown, const RecordReport& report);
std::string HistoryRegistered(const std::string& package_shown, const RecordReport& report);
std::string HistoryRemoved(const std::string& package_shown, const RecordReport& report);
std::string HistoryStopped(const std::string& package_shown);
std::string HistoryStoppedNotPutBack(const std::string& package_shown);
std::string HistoryFailed(const std::string& package_shown, const Error& why);
std::string HistoryPutBack(const std::string& package_shown, const std::string& run_package_shown,
                           const std::string& courses);
// A journal that could not be followed, set aside at the start of a run.
std::string HistoryJournalSetAside(const std::string& package_shown, const Error& why);
std::string HistoryNotWritten(const Error& why);

// --- Notes and refusals of a package's own mistakes (messages_author.cc) ---
// What its author has to mend in the package, said to whoever runs or checks it. The notes are
// said of a record, after NoteOfRecord's "Note: the record on line N ... (course ...): ", and
// end without a full stop; the refusals follow RecordCannotBeInstalled's words.

// The package folder `package_shown` holds no info.txt, but the module list under the name
// Windows gave it, `name` ("info.txt.txt"); `check`: said by a check.
std::string ModuleListMisnamed(const std::string& package_shown, const std::string& name, bool check);
// The package's files `names` in `content_shown` (page bodies, or their text files where
// `companions`) all carry page number `page`; the first, in listing order, is the one a search
// finds, and the others would be left out.
Error DoubledPackagePage(const std::string& content_shown, int page, const std::vector<std::string>& names,
                         bool companions);
// A record whose first page, `first_page`, is a page of module `module`, which the record on line
// `earlier_line` installs into the same course (a package whose modules are each numbered from
// page 1).
Error RecordRepeatsModule(const std::string& content_shown, int first_page, int module, int earlier_line);
// Note: line `line` gives 1 as the module after which the new module goes; module 1 is never
// searched, so it goes first.
std::string ProceedingModuleOne(int line);
// Note: line `line` gives a TotalMods that is not a whole number.
std::string TotalModsNotWhole(const std::string& total, int line);
// Note: line `line` gives a TotalMods lower than this user's `now` for the course.
std::string TotalModsLower(const std::string& total, const std::string& now, int line);
// Note: the record's course `course` does not exist, but `similar`, one letter (or letter case,
// or an accent's spelling) away, does.
std::string SimilarCourse(const std::string& course, const std::string& similar);
// Note: the folders `folders_shown` inside the package's Questions or Images are not copied.
std::string SubfoldersNotCopied(const std::vector<std::string>& folders_shown);

}  // namespace mi::msg
