// The installer's own spelling of its options, and the words of a run: before it begins (the
// lock, the log), as it installs, and as it ends.
#include "app/messages.h"

#include "pages/module_pages.h"
#include "platform/text.h"

namespace mi::msg {

namespace {

// Builds the sentences the installer shows, from plain values and reports, and returns them;
// printing is left to the callers. The one piece of shared state is this spelling, which decides
// how options are written. It is read at the moment a sentence is built, so SpeakAs has to come
// before any text that names an option: a string already made keeps the spelling it was made with.
// Shared wording sits in helpers that return part of a message, and their callers supply the rest
// of the punctuation.
Spelling spelling = Spelling::kPosix;

}  // namespace

void SpeakAs(Spelling spoken) { spelling = spoken; }
Spelling Speaking() { return spelling; }
// `name` comes without any prefix: "package" gives "/package" under kWindows and "--package"
// otherwise.
std::string Option(const std::string& name) { return (spelling == Spelling::kWindows ? "/" : "--") + name; }

std::string SampledLines(size_t stride) {
  return "(of the many lines of this step, 1 in " + std::to_string(stride) + " is shown)";
}

std::string SampledSteps(size_t stride) {
  return "(of the many steps and their lines, 1 line in " + std::to_string(stride) + " is shown)";
}

// --- Before the run ---

namespace {

// Who holds the lock and the way out, where that is known; the sentence is left open.
std::string HeldBy(const InstallLock::Holding& held) {
  // The text grows by what is known: with neither holder nor file it stays this bare clause. No
  // branch ends it with a full stop, because Busy and WaitingForLock both add ". " and their own
  // ending.
  std::string text = "Another installation of course modules is in progress";
  if (!held.holder.empty()) text += " (" + held.holder + ")";
  if (!held.file.empty()) {
    // A lock is held only while a program holds the file open and locked (a file left behind
    // blocks nobody); any program of its user's may hold it, an installer or not. Removing the
    // file frees the way: the next installer makes it anew and locks that one.
    const std::string& whose = !held.user.empty() ? held.user : held.file_owner;
    // The colon carries on from the first clause, so the file's part only reads rightly directly
    // after it.
    text += ": it holds the lock file \"" + ShownText(held.file, false) + "\"";
    if (!held.file_owner.empty()) text += ", which belongs to " + held.file_owner;
    text += ". ";
    // The person to ask is the holding user, or the file's owner where that user is unknown; with
    // both empty the sentence names nobody.
    text += whose.empty() ? "Ask whoever started it when it ends; if no installation is running, "
                          : "Ask " + whose + " when it ends; if no installation of " + whose + "'s is running, ";
    // Removal is tied to the file's owner, not to the person asked above. With user "ana" and
    // file_owner "root" the text says to ask ana, but that root may remove the file.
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
  // Only exactly 1 takes the singular, so 0 reads "up to 0 seconds."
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
  // An empty `why` drops the brackets too, so the sentence never shows an empty pair.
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
  // Starts with a space because both callers append it straight after a finished sentence.
  return " The installer reads the package in its own folder, not in the folder it was started from, \"" +
         started_from_shown + "\", which holds a module list: copy the installer into \"" + started_from_shown +
         "\" and start that copy, or start it from the package it came with.";
}

}  // namespace

std::string NoModuleList(const std::string& package_shown, const std::string& started_from_shown) {
  // A non-empty `started_from_shown` selects the wording for a package found in the starting
  // folder; an empty one falls through to the general advice.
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
    // The option is spelled through Option, so the message shows it as the person would type it on
    // this system.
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
  // A `module_num` of 0 stands for no earlier module, so the new one goes to the front. With
  // proceeding 5 and module_num 3 the text reads "module 5 is not in the course, so the new module
  // goes after module 3 instead".
  return "module " + std::to_string(proceeding) + " is not in the course, so the new module goes " +
         (module_num == 0 ? std::string("first, before every page of the course")
                          : "after module " + std::to_string(module_num) + " instead");
}

std::string AlreadyInstalled(const RecordReport& report) {
  // `last_page` is the page just before the module, hence the + 1: with last_page 12 and new_pages
  // 4, PageSpan is given 13 and 4. The two messages below count the same way.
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
  // The "in place of" clause appears only when pages were replaced; a module that is new to the
  // course gets the plain sentence.
  return "Installed module " + std::to_string(report.module_number) + " in the course \"" + report.course + "\" (" +
         report.course_folder + "): course " + PagesWord(report.last_page + 1, report.new_pages) +
         (report.replaced_pages > 0 ? ", in place of the course's own module" : "") + ", TotalMods \"" +
         report.total_after + "\".";
}

std::string NothingChanged(const std::string& skipped, size_t records) {
  // A single skipped record keeps the closing words on its own line; for any other count they go
  // on a new line, below the list of records.
  return skipped + (records == 1 ? " " : "\n") + "Nothing was changed.";
}

std::string RecordCannotBeInstalled(int line, const std::string& course, const Error& why, bool check) {
  // Only the opening differs between a check and a run, so both give the same line, course and
  // reason for the same record.
  return std::string(check ? "The package would be refused: " : "Nothing was installed: ") + "the record on line " +
         std::to_string(line) + " of the module list (course \"" + course + "\") cannot be installed. " +
         InWords(why).Message();
}

std::string NothingInstalledFirst(const std::string& said) {
  // rfind with position 0 can match only at the very start, so this is a prefix test. A message
  // that already opens this way is returned unchanged and the phrase is not said twice; one that
  // has it further in still gets the opening.
  if (said.rfind("Nothing was installed", 0) == 0) return said;
  return "Nothing was installed. " + said;
}

std::string WithInUseWhatToDo(const std::string& said) {
  // The advice is looked for anywhere in the text, so calling this again on its own result adds
  // nothing.
  if (said.find(kInUseWhatToDo) != std::string::npos) return said;
  // A space is put in only where one is needed: not before the advice when it stands alone, nor
  // after text that already ends in one.
  return said + (said.empty() || said.back() == ' ' ? "" : " ") + kInUseWhatToDo;
}

Error NothingInstalledAfterChanges(const Error& why, bool put_back) {
  // The error's kind is carried over and only its words change, so a caller that decides by kind
  // sees the same failure as before. `put_back` must be true only once the changes really were
  // undone, since the text promises it.
  return MakeMessage(why.kind, std::string(put_back ? "Nothing was installed, and every change was put back. "
                                                    : "Nothing was installed. ") +
                                   InWords(why).Message());
}

// Said by a check, where the module list is missing (StartedElsewhere is the run's).
std::string NoModuleListToCheck(const std::string& package_shown, const std::string& started_from_shown) {
  // Unlike NoModuleList, neither branch opens with "Nothing was installed", as a check was not
  // going to install anything.
  if (!started_from_shown.empty()) {
    return "There is no module list, info.txt, beside the installer in \"" + package_shown + "\"." +
           StartedElsewhere(started_from_shown);
  }
  return "There is no module list, info.txt, in the package folder \"" + package_shown + "\".";
}

}  // namespace mi::msg
