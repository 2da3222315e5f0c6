#include "app/messages.h"

#include <ctime>

#include "app/transaction/journal.h"
#include "app/transaction/transaction.h"
#include "pages/module_pages.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace mi::msg {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string TotalModsShown(const std::optional<std::string>& total) {
  return total ? Quoted(*total) : std::string("not set");
}

Spelling spelling = Spelling::kPosix;

}  // namespace

void SpeakAs(Spelling spoken) { spelling = spoken; }
Spelling Speaking() { return spelling; }
std::string Option(const std::string& name) { return (spelling == Spelling::kWindows ? "/" : "--") + name; }

// --- Before the run ---

namespace {

// Who holds the lock and the way out, where that is known; the sentence is left open.
std::string HeldBy(const InstallLock::Holding& held) {
  std::string text = "Another installation of course modules is in progress";
  if (!held.holder.empty()) text += " (" + held.holder + ")";
  if (!held.file.empty()) {
    // A lock is held only while a program holds the file open and locked (a file left behind
    // blocks nobody); any program of its user's may hold it, an installer or not. Removing the
    // file frees the way: the next installer makes it anew and locks that one.
    const std::string& whose = !held.user.empty() ? held.user : held.file_owner;
    text += ": it holds the lock file \"" + ShownText(held.file, false) + "\"";
    if (!held.file_owner.empty()) text += ", which belongs to " + held.file_owner;
    text += ". ";
    text += whose.empty() ? "Ask whoever started it when it ends; if no installation is running, "
                          : "Ask " + whose + " when it ends; if no installation of " + whose + "'s is running, ";
    text += "the program that holds the lock may be ended, or the lock file removed (by " +
            (held.file_owner.empty() ? std::string("its owner") : held.file_owner) +
            ", or by anyone who may change the folder it is in)";
  }
  return text;
}

}  // namespace

std::string Busy(const InstallLock::Holding& held) {
  return HeldBy(held) + ". Start this one again when it has finished.";
}

std::string WaitingForLock(const InstallLock::Holding& held, long long seconds) {
  return HeldBy(held) + ". Waiting for it to finish, up to " + std::to_string(seconds) +
         (seconds == 1 ? " second." : " seconds.");
}

std::string RootInOthersFolder(const std::string& path, const std::string& user) {
  return "Nothing was installed: the installer runs as root, but \"" + path + "\" belongs to " + user +
         " (HOME or XDG_CONFIG_HOME and XDG_STATE_HOME name that user's folders, as sudo -E leaves them). "
         "Start the installer as " + user + ", or as root with root's own HOME (sudo -H).";
}

std::string ShellReadAsAccount(const std::string& account) {
  return "The installer reads the shell from the registry of the user it runs as, here " + account +
         ", whose registry has no shell: run it as the user who uses the shell (a deployment tool or a "
         "scheduled task in that user's session, or a logon script), not as " + account + ".";
}

std::string LogNotOpened(const std::string& path, const std::string& why) {
  return "Nothing was installed: the log file \"" + path + "\" could not be opened for adding to it" +
         (why.empty() ? "" : " (" + why + ")") +
         ". Give an ordinary file in a folder that exists and that you may write to.";
}

std::string LogNotWritten(const std::string& path) {
  return "Warning: the log file \"" + path + "\" could not be written to the end; it does not hold all of "
         "this run's record.";
}

// --- The run ---

namespace {

// Where the person started the installer from a package folder other than its own: it reads the
// package beside itself, wherever it was started from.
std::string StartedElsewhere(const std::string& started_from_shown) {
  return " The installer reads the package in its own folder, not in the folder it was started from, \"" +
         started_from_shown + "\", which holds a module list: copy the installer into \"" + started_from_shown +
         "\" and start that copy, or start it from the package it came with.";
}

}  // namespace

std::string NoModuleList(const std::string& package_shown, const std::string& started_from_shown) {
  if (!started_from_shown.empty()) {
    return "Nothing was installed: there is no module list, info.txt, beside the installer in \"" + package_shown +
           "\"." + StartedElsewhere(started_from_shown);
  }
  return "Nothing was installed: there is no module list, info.txt, in the package folder \"" + package_shown +
         "\". The installer installs the modules that info.txt lists, so it has to be started next to it "
         "(a package that came as a zip file has to be extracted whole first).";
}

std::string NoPackageGiven(const std::string& package_shown, bool exists, bool check) {
  const std::string what = check ? "Nothing was checked: " : "Nothing was installed: ";
  if (!exists) {
    return what + "the package folder given with " + Option("package") + ", \"" + package_shown +
           "\", does not exist. Give the folder that holds the package's info.txt (a relative folder is taken from "
           "the folder the installer is started in).";
  }
  return what + "there is no module list, info.txt, in the package folder given with " + Option("package") + ", \"" +
         package_shown + "\". Give the folder that holds the package's info.txt and its Content folder (a package "
         "that came as a zip file has to be extracted whole first).";
}

std::string NoModulesListed(const std::string& list_shown) {
  return "The module list \"" + list_shown + "\" lists no modules, so there was nothing to install.";
}

std::string NoteOfRecord(const RecordReport& report, const std::string& note) {
  return "Note: the record on line " + std::to_string(report.first_line) + " of the module list (course \"" +
         report.course + "\"): " + note + ".";
}

std::string CourseWillBeCreated(const std::string& folder_shown) {
  return "the course folder " + folder_shown + " does not exist yet and will be created";
}

std::string ProceedingModuleMissing(int proceeding, int module_num) {
  return "module " + std::to_string(proceeding) + " is not in the course, so the new module goes " +
         (module_num == 0 ? std::string("first, before every page of the course")
                          : "after module " + std::to_string(module_num) + " instead");
}

std::string AlreadyInstalled(const RecordReport& report) {
  return "The course \"" + report.course + "\" holds module " + std::to_string(report.module_number) +
         " already, as the package has it (pages " + PageSpan(report.last_page + 1, report.new_pages) +
         ", TotalMods \"" + report.total_after + "\"): the record on line " + std::to_string(report.first_line) +
         " of the module list was skipped.";
}

std::string RegisteredForUser(const RecordReport& report) {
  return "The course \"" + report.course + "\" holds module " + std::to_string(report.module_number) +
         " already, as the package has it (pages " + PageSpan(report.last_page + 1, report.new_pages) +
         "): registered for this user: TotalMods \"" + report.total_after + "\".";
}

std::string InstalledClosing(const RecordReport& report) {
  return "Installed module " + std::to_string(report.module_number) + " in the course \"" + report.course + "\" (" +
         report.course_folder + "): course " + PagesWord(report.last_page + 1, report.new_pages) +
         (report.replaced_pages > 0 ? ", in place of the course's own module" : "") + ", TotalMods \"" +
         report.total_after + "\".";
}

std::string NothingChanged(const std::string& skipped, size_t records) {
  return skipped + (records == 1 ? " " : "\n") + "Nothing was changed.";
}

std::string RecordCannotBeInstalled(int line, const std::string& course, const Error& why, bool check) {
  return std::string(check ? "The package would be refused: " : "Nothing was installed: ") + "the record on line " +
         std::to_string(line) + " of the module list (course \"" + course + "\") cannot be installed. " + why.Message();
}

std::string NothingInstalledFirst(const std::string& said) {
  if (said.rfind("Nothing was installed", 0) == 0) return said;
  return "Nothing was installed. " + said;
}

Error NothingInstalled(const Error& why) { return MakeMessage(why.kind, NothingInstalledFirst(why.Message())); }

std::string WithInUseWhatToDo(const std::string& said) {
  if (said.find(kInUseWhatToDo) != std::string::npos) return said;
  return said + (said.empty() || said.back() == ' ' ? "" : " ") + kInUseWhatToDo;
}

Error NothingInstalledAfterChanges(const Error& why, bool put_back) {
  return MakeMessage(why.kind, std::string(put_back ? "Nothing was installed, and every change was put back. "
                                                    : "Nothing was installed. ") +
                                   why.Message());
}

Error HoldsModuleAlready(const std::string& course, const std::string& folder_shown, int module,
                         const std::string& pages) {
  return MakeMessage(ErrorKind::kAlreadyExists,
                     "The course \"" + course + "\" (" + folder_shown + ") holds module " + std::to_string(module) +
                         " already, as " + pages + ", and those pages differ from the package's. A module is installed once: to replace it with the package's, start the installer "
                         "with " + Option("replace") + ".");
}

Error TempFolderLeft(const std::string& folder_shown) {
  return MakeError(ErrorKind::kAlreadyExists, "use the course folder", folder_shown,
                   "it holds a Temp folder left by an installation that did not finish, which may hold the "
                   "only copy of some pages. It was left as it is: move its pages back into Content, or remove "
                   "it, and start the installation again");
}

Error NoPackageContent(const std::string& content_shown) {
  return MakeError(ErrorKind::kNotFound, "find the package's pages in", content_shown,
                   "there is no such folder; a package holds its pages in a folder named Content beside info.txt");
}

Error SpecialInPackage(const std::string& path_shown, bool check) {
  return MakeMessage(ErrorKind::kInvalidInput,
                     std::string(check ? "The package would be refused: " : "Nothing was installed: ") +
                         "the package holds \"" + path_shown + "\", which is a link (or a pipe "
                     "or a device), not a file. A package holds only files and folders: the installer copies "
                     "nothing through a link. Put the file itself in the package, then start the installer again.");
}

Error PackageFolderIsALink(const std::string& path_shown, bool check) {
  return MakeMessage(ErrorKind::kInvalidInput,
                     std::string(check ? "The package would be refused: " : "Nothing was installed: ") +
                         "the package's folder \"" + ShownText(path_shown, false) + "\" is a link (or a junction, "
                     "a pipe or a device), not a folder. The installer reads nothing of a package through a link: "
                     "what it leads to is not the package's. Put the folder itself in its place, then start the "
                     "installer again.");
}

Error ControlInPackageName(const std::string& path_shown, bool check) {
  return MakeMessage(ErrorKind::kInvalidInput,
                     std::string(check ? "The package would be refused: " : "Nothing was installed: ") +
                         "the package holds \"" + ShownText(path_shown, false) + "\", whose name holds a control "
                     "character (shown as \\x and its number), which no name in a course may hold. Rename it, "
                     "then start the installer again.");
}

Error LinkInCourse(const std::string& path_shown, bool folder) {
  return MakeError(ErrorKind::kInvalidInput, "work in", path_shown,
                   std::string("it is a link (or a junction, a pipe or a device), not ") +
                       (folder ? "a folder" : "a file") + ", and the installer changes and reads nothing of a course "
                       "through a link. Put the " + (folder ? "folder" : "file") + " itself in its place");
}

Error PagesNotInARow(const std::string& operation, const std::string& folder_shown, const std::string& first,
                     const std::string& last, const char* so) {
  return MakeError(ErrorKind::kInvalidInput, operation, folder_shown,
                   "its pages are not numbered in a row (" + first + " to " + last + "), so " + so);
}

Error InTheWayOfRenumbering(Error error, const std::string& doubles, const std::string& gap, int last_page) {
  if (!doubles.empty()) {
    error.reason += ". In the course, " + doubles + ": only one of them moves with the other pages (a stray "
                    "copy of a page has to be removed)";
  }
  if (!gap.empty()) {
    error.reason += ". The course's page numbering has a gap after page " + std::to_string(last_page) + ": " + gap +
                    ", so the pages after the gap would not move with the others";
  }
  return error;
}

// --- Removal ---

Error NoSuchCourseFolder(const std::string& course, const std::string& folder_shown) {
  return MakeMessage(ErrorKind::kNotFound,
                     "there is no course \"" + course + "\": its folder " + folder_shown + " does not exist.");
}

std::string NoSuchCourse(const std::string& course, const std::string& folder_shown) {
  return "There is no course \"" + course + "\": its folder " + folder_shown + " does not exist.";
}

Error NoPageOfModule(const std::string& course, int module) {
  return MakeMessage(ErrorKind::kNotFound, "the course \"" + course + "\" holds no page of module " +
                                               std::to_string(module) + ", so there is nothing to remove (" + Option("list") +
                                               " shows the modules it holds).");
}

Error RemovalRefused(const Error& why, bool check) {
  return MakeMessage(why.kind,
                     std::string(check ? "The module would not be removed: " : "Nothing was removed: ") + why.Message());
}

std::string CanBeRemoved() { return "The module can be removed.\n"; }

std::string Removed(const RecordReport& report) {
  return "Removed module " + std::to_string(report.module_number) + " (" +
         PagesWord(report.last_page + 1, report.replaced_pages) + ") from the course \"" + report.course + "\"" +
         (report.moved > 0 ? "; the " + std::to_string(report.moved) + " pages after it moved down" : "") +
         (report.total_before && report.total_after != *report.total_before
              ? "; TotalMods is now \"" + report.total_after + "\""
              : "") +
         ". Its question and image files stay, as other modules may use them.";
}

// --- Stopped runs ---

std::string DescribeStoppedRun(const FileSystem& fs, const PutBack& run) {
  std::string text;
  if (!run.package_folder.empty()) text += "of the package in \"" + fs.DisplayPath(run.package_folder) + "\"";
  std::string courses;
  for (const auto& course : run.courses) courses += (courses.empty() ? "" : ", ") + course;
  if (!courses.empty()) text += (text.empty() ? "into " : " into ") + courses;
  if (auto started = RunStartTime(run.run_id)) {
    text += (text.empty() ? "begun " : ", begun ") + LocalIso8601(static_cast<std::time_t>(*started));
  }
  return text.empty() ? "of an earlier run" : text;
}

std::string Recovered(const FileSystem& fs, const PutBack& run) {
  return "Put back the installation " + DescribeStoppedRun(fs, run) +
         ", which was stopped before it was complete. Nothing was installed.";
}

Error CouldNotUndo(const Error& why) {
  // Messages written in full say already what happened and what to do.
  if (!why.sentence.empty()) return why;
  // Where this user may not make the change, a later start of this user's would meet the same:
  // someone who may is asked for instead.
  const std::string next = why.kind == ErrorKind::kAccessDenied
                               ? " Its journal was kept: start the installer as a user who may change that file or "
                                 "folder (the one who started the interrupted installation, or an administrator), "
                                 "and it will be put back."
                               : " Its journal was kept: the installer tries again at its next start.";
  return MakeMessage(why.kind, "An installation that was interrupted could not be undone, so nothing was installed. " +
                                   why.Message() + next);
}

std::string PutBackDetail(const std::string& courses) {
  return courses.empty() ? "Its changes were put back" : "Its changes to " + courses + " were put back";
}

std::string StartAgainIn(const std::string& package_shown) {
  // The stopped run's installer lay in that folder, or was given it: either starts it again.
  return "To install its modules, start the installer in " + package_shown + " again, or give it that folder with " +
         Option("package");
}

Error CheckWhileStopped(const FileSystem& fs, const PutBack& run) {
  return MakeMessage(ErrorKind::kBusy,
                     "Nothing was checked: an installation was stopped before it was complete, and what it changed "
                     "has not been put back yet (the installation " + DescribeStoppedRun(fs, run) +
                         "). Start the installer with " + Option("recover") + " to put it back, then check the package again.");
}

std::string ListWhileStopped(const FileSystem& fs, const PutBack& run) {
  return "An installation was stopped before it was complete, and what it changed has not been put back yet (the "
         "installation " + DescribeStoppedRun(fs, run) + "): the courses below are as it left them. Start the "
         "installer with " + Option("recover") + " to put it back (the user who started that installation, or an "
         "administrator).";
}

Error Stopped() { return MakeMessage(ErrorKind::kStopped, "Stopped."); }

Error StoppedButNotPutBack(const Error& why) {
  return MakeMessage(ErrorKind::kStopped,
                     "Stopped, but the changes made so far could not all be put back yet (" + why.Message() +
                         "). They will be put back when the installer is next started, or started with " + Option("recover") + ", "
                         "which puts them back and installs nothing.");
}

Error FailedAndNotPutBack(Error error, const Error& undo) {
  error.reason += ". The changes made so far could not all be put back yet (" + undo.Message() +
                  "); they will be put back when the installer is next started";
  return error;
}

std::string NotConfirmedOnDisk(const Error& why) {
  return "Warning: the installation is complete, but the system could not confirm that its end reached the "
         "disk (" + why.Message() + "). Should the machine stop before it writes it out, the next start of "
         "the installer puts this installation back; start the installer again then.";
}

Error FolderAway(const std::string& folder_shown) {
  return MakeMessage(ErrorKind::kNotFound,
                     "Nothing was installed: an installation that was interrupted changed \"" + folder_shown +
                         "\", and that folder cannot be reached now (is its drive or network share away?). What it "
                         "changed will be put back when the folder can be reached again; until then nothing is "
                         "installed there.");
}

Error PutBackFolderAway(const std::string& folder_shown) {
  return MakeError(ErrorKind::kNotFound, "put back the changes in", folder_shown,
                   "the folder cannot be reached (is its drive or network share away?)");
}

std::string LeftCopy(const std::string& file_shown) {
  return "\"" + file_shown + "\" (a file the installation did not write stands at its name: it was not removed)";
}

std::string LeftRename(const std::string& file_shown, const std::string& old_shown) {
  return "\"" + file_shown + "\" (it was not renamed back to \"" + old_shown +
         "\", where another file stands now)";
}

Error LeftAsTheyAre(const std::vector<std::string>& left) {
  std::string named;
  for (size_t i = 0; i < left.size(); ++i) named += (i == 0 ? "" : "; ") + left[i];
  return MakeMessage(ErrorKind::kAlreadyExists,
                     "Not every change of the interrupted installation could be put back, because someone changed "
                     "these after it stopped, and they were left as they are: " + named +
                         ". Everything else was put back. Its journal was kept, and nothing is installed into those "
                         "courses until it is put back: move the files named aside (or decide which to keep) and "
                         "start the installer again.");
}

Error CutJournalWithChanges(const std::string& journal_shown, const std::string& seen, const std::string& courses_shown) {
  return MakeMessage(ErrorKind::kBusy,
                     "Nothing was installed: the journal of an interrupted installation, \"" + journal_shown +
                         "\", ends before its last line, yet what it lists was changed already (" + seen +
                         "): it was damaged after that installation began, and what it lacks cannot be put back. "
                         "Nothing was put back. Check the courses in \"" + courses_shown +
                         "\", or restore them from a backup; then remove the journal, and the installer installs "
                         "into them again. Until then it was kept as it is, and nothing is installed there.");
}

Error DamagedJournal(const std::string& journal_shown, const std::string& problem, const std::string& courses_shown,
                     const std::string& kept_shown) {
  const std::string courses =
      courses_shown.empty() ? "the courses it changed" : "the courses in \"" + courses_shown + "\"";
  return MakeMessage(ErrorKind::kSetAside,
                     "Nothing was installed: the journal of an interrupted installation, \"" + journal_shown +
                         "\", is damaged (" + problem + "), so what that installation changed could not be "
                         "put back. Check " + courses + ", or restore them from a backup, before you install into "
                         "them again. The journal was kept as \"" + kept_shown +
                         "\"; the installer goes on without it from its next start.");
}

Error OthersStoppedRun(const std::string& user, const std::string& began, const std::string& courses_shown) {
  return MakeMessage(ErrorKind::kAccessDenied,
                     "Nothing was installed: the installation that the user " + user + " started" +
                         (began.empty() ? "" : " on " + began) + " in \"" + courses_shown +
                         "\" was stopped before it was complete, and only the user who started it may put it "
                         "back; " + user + ", or an administrator, starts the installer again to put it back. "
                         "Until then nothing is installed into the courses in that folder.");
}

Error NoJournalFolder(const std::string& folder_shown, const std::string& what) {
  return MakeMessage(ErrorKind::kInvalidInput,
                     "Nothing was installed: \"" + folder_shown + "\", where the installer keeps the journal of "
                         "an installation, is not the folder an installation makes (" + what +
                         "), and the installer neither follows nor removes it. Whoever put it there removes it, "
                         "or ask an administrator to, then start the installer again.");
}

Error OthersJournalFolder(const std::string& user, const std::string& folder_shown) {
  return MakeMessage(ErrorKind::kAccessDenied,
                     "Nothing was installed: the folder \"" + folder_shown + "\", which the user " + user +
                         " made, stands where the installer keeps the journal of an installation, and it holds "
                         "no installation that could be put back. The installer neither follows nor removes "
                         "what another user made there: " + user + " removes it, or ask " + user +
                         " or an administrator to remove it, then start the installer again.");
}

Error UntrustedJournal(const std::string& journal_shown, const std::string& problem, const std::string& courses_shown,
                       const std::string& kept_shown) {
  return MakeMessage(ErrorKind::kSetAside,
                     "Nothing was installed: the journal of an interrupted installation, \"" + journal_shown +
                         "\", was not followed, because " + problem + ". The installer puts back only what "
                         "lies in the courses beside it; nothing it names was changed. Someone who can write \"" +
                         courses_shown + "\" may have put it there: check the courses in that folder before you "
                         "install into them again. The journal was kept as \"" + kept_shown +
                         "\"; the installer goes on without it from its next start.");
}

// --- The status ---

Error NoPageOfPackage(int page, const std::string& content_shown) {
  return MakeError(ErrorKind::kNotFound, "find the record's first page in", content_shown,
                   "the package holds no page " + std::to_string(page));
}

std::string DescribeRecordState(const RecordState& state) {
  std::string text = "Line " + std::to_string(state.line) + ", course \"" + state.course + "\", module " +
                     std::to_string(state.module) + ": ";
  const std::string pages = PagesWord(state.first_page, state.pages);
  switch (state.kind) {
    case RecordState::kNotInstalled:
      text += "not installed (the course holds no page of module " + std::to_string(state.module) + ")";
      break;
    case RecordState::kInstalled:
      text += "installed (course " + pages + ", TotalMods " + TotalModsShown(state.total_now) + ")";
      break;
    case RecordState::kNotRegistered:
      text += "in the course, as the package has it (course " + pages + "), but not registered for this user "
              "(TotalMods " + TotalModsShown(state.total_now) + ", the package's \"" + state.total_wanted +
              "\"): starting the installer registers it";
      break;
    case RecordState::kDiffers:
      text += "in the course, but different from the package's (course " + pages + "); " + Option("replace") +
              " puts the package's in its place";
      break;
  }
  return text + "\n";
}

std::string RecordStateUnknown(int line, const std::string& course, const Error& why) {
  return "Line " + std::to_string(line) + ", course \"" + course + "\": cannot be told (" + why.Message() + ")\n";
}

std::string StatusVerdict(size_t installed, size_t records) {
  if (installed == records) {
    return records == 0 ? "The module list lists no modules.\n" : "The package is installed for this user.\n";
  }
  return std::to_string(records - installed) + " of " + std::to_string(records) + (records == 1 ? " record is" : " records are") +
         " not installed for this user.\n";
}

// --- The check's report and the listing ---

std::string DescribeRecord(const RecordReport& report) {
  std::string text = report.removal ? "Course \"" + report.course + "\":\n"
                                    : "Line " + std::to_string(report.first_line) + ", course \"" + report.course + "\":\n";
  text += "  course folder: " + report.course_folder + "\n";
  for (const auto& note : report.notes) text += "  note: " + note + "\n";
  if (report.outcome == Outcome::kAlreadyInstalled) {
    text += "  module " + std::to_string(report.module_number) + " is installed already, as the package has it (course " +
            PagesWord(report.last_page + 1, report.new_pages) + ", TotalMods \"" + report.total_after +
            "\"): the record is skipped\n";
    return text;
  }
  if (report.outcome == Outcome::kRegistered) {
    text += "  module " + std::to_string(report.module_number) + " is in the course already, as the package has it (course " +
            PagesWord(report.last_page + 1, report.new_pages) + "): it would be registered for this user, TotalMods " +
            TotalModsShown(report.total_before) + " now, \"" + report.total_after + "\" after; no course file changes\n";
    return text;
  }
  if (report.removal) {
    text += "  module " + std::to_string(report.module_number) + " is in the course as " +
            PagesWord(report.last_page + 1, report.replaced_pages) + ", which would be removed\n";
  } else if (report.replaced_pages > 0) {
    text += "  module " + std::to_string(report.module_number) + " is in the course as " +
            PagesWord(report.last_page + 1, report.replaced_pages) + ", which the package's pages replace\n";
  } else {
    text += report.after_module == 0 && report.last_page == 0
                ? "  the new module goes first, before every page of the course\n"
                : "  the new module goes after module " + std::to_string(report.after_module) +
                      ", whose last page is page " + std::to_string(report.last_page) + "\n";
  }
  text += report.moved == 0 ? "  no course page moves\n"
                            : "  course " + PagesWord(report.moved_from, report.moved) +
                                  (report.moved == 1 ? " moves to " : " move to ") +
                                  PageSpan(report.moved_from + report.moved_by, report.moved) + "\n";
  if (!report.removal) {
    text += "  package " + PagesWord(report.first_page, report.new_pages) + " of module " +
            std::to_string(report.module_number) + " become course " + PagesWord(report.last_page + 1, report.new_pages) +
            "\n";
  }
  text += report.removal ? "  question and image files stay" : "  question and image files: " +
                                                                  std::to_string(report.supporting.copied) + " to copy";
  if (!report.removal && report.supporting.copied > 0) {
    text += ", " + std::to_string(report.supporting.replacing) + " of them replacing a file already in the course";
  }
  text += "\n  TotalMods: " + (report.total_before ? "\"" + *report.total_before + "\"" : std::string("none")) +
          " now, \"" + report.total_after + "\" after\n";
  return text;
}

std::string NoModuleListToCheck(const std::string& package_shown, const std::string& started_from_shown) {
  if (!started_from_shown.empty()) {
    return "There is no module list, info.txt, beside the installer in \"" + package_shown + "\"." +
           StartedElsewhere(started_from_shown);
  }
  return "There is no module list, info.txt, in the package folder \"" + package_shown + "\".";
}

std::string NothingToCheck() { return "The module list lists no modules: there is nothing to install.\n"; }

std::string CanBeInstalled() { return "The package can be installed.\n"; }

std::string InstalledAlready() { return "The package is installed already: nothing would change.\n"; }

std::string RecordOfPackageAlone(int line, const std::string& course) {
  return "Line " + std::to_string(line) + ", course \"" + course + "\":\n";
}

std::string PackagePagesAlone(int first_page, int pages, int module) {
  return "  package " + PagesWord(first_page, pages) + " of module " + std::to_string(module) +
         ", each with its text file\n";
}

std::string NoCourseChecked() { return "No course could be checked: the shell is not installed.\n"; }

std::string WrongRecord(int line, const std::string& course, const Error& why) {
  return "The package cannot be installed: the record on line " + std::to_string(line) +
         " of the module list (course \"" + course + "\") is wrong. " + why.Message();
}

std::string PackageSound() {
  return "No course could be checked: the shell is not installed. " + std::string(kNoShell) + "\n" +
         "The package itself is sound.\n";
}

std::string CourseListed(const std::string& course, const std::string& folder_shown,
                         const std::optional<std::string>& total) {
  return "Course \"" + course + "\" (" + folder_shown + "), TotalMods " + TotalModsShown(total) + ":\n";
}

std::string NoPages() { return "  no pages\n"; }

std::string NoCourses(const std::string& folder_shown) { return "There are no courses in " + folder_shown + ".\n"; }

// --- The history ---

namespace {
// A column of the history: a tab or a line break in what a package or a course names would start
// a column or a line of its own.
std::string Col(const std::string& text) { return ShownText(text, false); }
}  // namespace

std::string HistoryInstalled(const std::string& package_shown, const RecordReport& report) {
  return Col(package_shown) + "\t" + Col(report.course) + "\tmodule " + std::to_string(report.module_number) + "\tpages " +
         PageSpan(report.last_page + 1, report.new_pages) + "\tTotalMods " + Col(report.total_after) +
         (report.replaced_pages > 0 ? "\treplaced its " + PagesWord(report.last_page + 1, report.replaced_pages)
                                    : std::string());
}

std::string HistoryRegistered(const std::string& package_shown, const RecordReport& report) {
  return Col(package_shown) + "\t" + Col(report.course) + "\tmodule " + std::to_string(report.module_number) + "\tpages " +
         PageSpan(report.last_page + 1, report.new_pages) + "\tTotalMods " + Col(report.total_after) +
         "\tregistered for this user: the course held the module already";
}

std::string HistoryRemoved(const std::string& package_shown, const RecordReport& report) {
  return Col(package_shown) + "\t" + Col(report.course) + "\tremoved module " + std::to_string(report.module_number) +
         "\tpages " + PageSpan(report.last_page + 1, report.replaced_pages) + "\tTotalMods " + Col(report.total_after);
}

namespace {

// A line for an event that installed no record: the columns of an installed record's line kept,
// each "-", and what happened in the column of a note, so that every line splits the same way.
std::string HistoryEvent(const std::string& package_shown, const std::string& what) {
  return Col(package_shown) + "\t-\t-\t-\t-\t" + what;
}

}  // namespace

std::string HistoryStopped(const std::string& package_shown) {
  return HistoryEvent(package_shown, "stopped: every change was put back");
}

std::string HistoryStoppedNotPutBack(const std::string& package_shown) {
  return HistoryEvent(package_shown, "stopped: the changes made so far could not all be put back yet");
}

std::string HistoryFailed(const std::string& package_shown, const Error& why) {
  return HistoryEvent(package_shown, "nothing installed: every change was put back (" + Col(why.Message()) + ")");
}

std::string HistoryPutBack(const std::string& package_shown, const std::string& run_package_shown,
                           const std::string& courses) {
  return HistoryEvent(package_shown, "put back an interrupted installation" +
                                         (run_package_shown.empty() ? "" : " of " + Col(run_package_shown)) +
                                         (courses.empty() ? "" : " into " + Col(courses)));
}

std::string HistoryJournalSetAside(const std::string& package_shown, const Error& why) {
  return HistoryEvent(package_shown, "nothing installed: the journal of an interrupted installation was set aside (" +
                                         Col(why.Message()) + ")");
}

std::string HistoryNotWritten(const Error& why) {
  return "Warning: the installation's line could not be added to the history: " + why.Message();
}

}  // namespace mi::msg
