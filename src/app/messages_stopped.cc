// The words of a stopped run: what a start put back or could not, and the journals it did not
// follow.
#include "app/messages.h"

#include <ctime>

#include "app/transaction/journal.h"
#include "app/transaction/transaction.h"
#include "platform/clock.h"

namespace mi::msg {

// --- Stopped runs ---

std::string DescribeStoppedRun(const FileSystem& fs, const PutBack& run) {
  // Builds a phrase to follow the word "installation", from whichever parts are known. With all of
  // them it reads: of the package in "F" into A, B, begun and the time.
  std::string text;
  if (!run.package_folder.empty()) text += "of the package in \"" + fs.DisplayPath(run.package_folder) + "\"";
  std::string courses;
  for (const auto& course : run.courses) courses += (courses.empty() ? "" : ", ") + course;
  // A separator depends on whether a part stands before it, so a run known only by its courses
  // starts with "into" and has no space in front.
  if (!courses.empty()) text += (text.empty() ? "into " : " into ") + courses;
  // The start time is worked out from the run's id and may be missing; the phrase then says
  // nothing of when the run began.
  if (auto started = RunStartTime(run.run_id)) {
    text += (text.empty() ? "begun " : ", begun ") + LocalIso8601(static_cast<std::time_t>(*started));
  }
  // Keeps the sentences built around this phrase whole when neither package, courses nor time is
  // known.
  return text.empty() ? "of an earlier run" : text;
}

// Says that nothing was installed, because putting back the old run is all that this start did.
std::string Recovered(const FileSystem& fs, const PutBack& run) {
  return "Put back the installation " + DescribeStoppedRun(fs, run) +
         ", which was stopped before it was complete. Nothing was installed.";
}

Error CouldNotUndo(const Error& found) {
  // The words are needed before the test below: a finding such as the changes left behind turns
  // into a full message only in InWords, and would otherwise be wrapped a second time.
  const Error why = InWords(found);
  // Messages written in full say already what happened and what to do.
  if (!why.sentence.empty()) return why;
  // Where this user may not make the change, a later start of this user's would meet the same:
  // someone who may is asked for instead.
  const std::string next = why.kind == ErrorKind::kAccessDenied
                               ? " Its journal was kept: start the installer as a user who may change that file or "
                                 "folder (the one who started the interrupted installation, or an administrator), "
                                 "and it will be put back."
                               : " Its journal was kept: the installer tries again at its next start.";
  // The cause's kind is kept, so being denied access still counts as that after the wrapping. The
  // cause's own message stands between the opening and what happens next.
  return MakeMessage(why.kind, "An installation that was interrupted could not be undone. " +
                                   why.Message() + next);
}

// Gives a clause without a full stop, for the caller to finish or to go on from.
std::string PutBackDetail(const std::string& courses) {
  return courses.empty() ? "Its changes were put back" : "Its changes to " + courses + " were put back";
}

std::string StartAgainIn(const std::string& package_shown) {
  // The stopped run's installer lay in that folder, or was given it: either starts it again.
  return "To install its modules, start the installer in " + package_shown + " again, or give it that folder with " +
         Option("package");
}

// Refuses the check because the courses are half changed, and a report on them would not hold once
// the changes are put back.
Error CheckWhileStopped(const FileSystem& fs, const PutBack& run) {
  return MakeMessage(ErrorKind::kBusy,
                     "Nothing was checked: an installation was stopped before it was complete, and what it changed "
                     "has not been put back yet (the installation " + DescribeStoppedRun(fs, run) +
                         "). Start the installer with " + Option("recover") + " to put it back, then check the package again.");
}

// A plain text and not an error, as the listing still goes ahead: it warns that the courses shown
// below it are in the state the stopped run left them in.
std::string ListWhileStopped(const FileSystem& fs, const PutBack& run) {
  return "An installation was stopped before it was complete, and what it changed has not been put back yet (the "
         "installation " + DescribeStoppedRun(fs, run) + "): the courses below are as it left them. Start the "
         "installer with " + Option("recover") + " to put it back (the user who started that installation, or an "
         "administrator).";
}

// For a run the person stopped. When it is reached through InWords, the kind set here is replaced
// by the kind of the error that carried the finding.
Error StoppedButNotPutBack(const Error& why) {
  return MakeMessage(ErrorKind::kStopped,
                     "Stopped, but the changes made so far could not all be put back yet (" + InWords(why).Message() +
                         "). They will be put back when the installer is next started, or started with " + Option("recover") + ", "
                         "which puts them back and installs nothing.");
}

// Adds to the run's own error, taken by value, so its kind and what it was doing are kept. SaidOf
// clears the finding first; were it still there, a later InWords would add this sentence again.
Error FailedAndNotPutBack(Error error, const Error& undo) {
  error.reason += ". The changes made so far could not all be put back yet (" + InWords(undo).Message() +
                  "); they will be put back when the installer is next started";
  return error;
}

// Only a warning, since the modules are in place. It tells the person what to expect if the
// machine stops now: the next start would treat the installation as unfinished and undo it.
std::string NotConfirmedOnDisk(const Error& why) {
  return "Warning: the installation is complete, but the system could not confirm that its end reached the "
         "disk (" + InWords(why).Message() + "). Should the machine stop before it writes it out, the next start of "
         "the installer puts this installation back; start the installer again then.";
}

// Used where the folder was missed before an installation; when it is missed during the putting
// back, SaidOf chooses PutBackFolderAway.
Error FolderAway(const std::string& folder_shown) {
  return MakeMessage(ErrorKind::kNotFound,
                     "Nothing was installed: an installation that was interrupted changed \"" + folder_shown +
                         "\", and that folder cannot be reached now (is its drive or network share away?). What it "
                         "changed will be put back when the folder can be reached again; until then nothing is "
                         "installed there.");
}

// Gives an operation and a reason, not a whole message, so CouldNotUndo can set it in its own
// sentences and add that the journal was kept.
Error PutBackFolderAway(const std::string& folder_shown) {
  return MakeError(ErrorKind::kNotFound, "put back the changes in", folder_shown,
                   "the folder cannot be reached (is its drive or network share away?)");
}

// One entry for the list of LeftAsTheyAre, for a file with no old name recorded. It has no full
// stop, as more entries may follow.
std::string LeftCopy(const std::string& file_shown) {
  return "\"" + file_shown + "\" (a file the installation did not write stands at its name: it was not removed)";
}

// The entry for a file that did have an old name: going back to it would have overwritten the file
// that stands there now.
std::string LeftRename(const std::string& file_shown, const std::string& old_shown) {
  return "\"" + file_shown + "\" (it was not renamed back to \"" + old_shown +
         "\", where another file stands now)";
}

Error LeftAsTheyAre(const std::vector<std::string>& left) {
  std::string named;
  // Entries are parted by semicolons because LeftRename's words hold a comma of their own. Two
  // entries give "first; second", and a single one stands without a separator.
  for (size_t i = 0; i < left.size(); ++i) named += (i == 0 ? "" : "; ") + left[i];
  // Expects at least one entry, as the list follows the colon. The journal stays in force, so the
  // person has to clear the files named before installing into those courses again.
  return MakeMessage(ErrorKind::kAlreadyExists,
                     "Not every change of the interrupted installation could be put back, because someone changed "
                     "these after it stopped, and they were left as they are: " + named +
                         ". Everything else was put back. Its journal was kept, and nothing is installed into those "
                         "courses until it is put back: move the files named aside (or decide which to keep) and "
                         "start the installer again.");
}

// The journal is incomplete although changes were made, so putting back only what it lists could
// leave a course half restored. It stays under its own name and blocks installing there until
// someone removes it, unlike in DamagedJournal, where it is kept under another name.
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
  // Without a known folder the advice still has to name something to check, so general words take
  // the folder's place.
  const std::string courses =
      courses_shown.empty() ? "the courses it changed" : "the courses in \"" + courses_shown + "\"";
  // The kind tells that the journal was set aside, so the person needs to do nothing to it: the
  // next start no longer meets it. The new name is given for anyone who wants to look into it.
  return MakeMessage(ErrorKind::kSetAside,
                     "Nothing was installed: the journal of an interrupted installation, \"" + journal_shown +
                         "\", is damaged (" + problem + "), so what that installation changed could not be "
                         "put back. Check " + courses + ", or restore them from a backup, before you install into "
                         "them again. The journal was kept as \"" + kept_shown +
                         "\"; the installer goes on without it from its next start.");
}

// The start time may be an empty string, which SaidOf passes when none is known, and the words "on
// ..." are then left out. The user is named again at the end, so the reader knows whom to ask.
Error OthersStoppedRun(const std::string& user, const std::string& began, const std::string& courses_shown) {
  return MakeMessage(ErrorKind::kAccessDenied,
                     "Nothing was installed: the installation that the user " + user + " started" +
                         (began.empty() ? "" : " on " + began) + " in \"" + courses_shown +
                         "\" was stopped before it was complete, and only the user who started it may put it "
                         "back; " + user + ", or an administrator, starts the installer again to put it back. "
                         "Until then nothing is installed into the courses in that folder.");
}

// The detail in what completes the bracket after "is not the folder an installation makes". The
// installer leaves the folder where it is, so this message comes back at each start until someone
// removes it.
Error NoJournalFolder(const std::string& folder_shown, const std::string& what) {
  return MakeMessage(ErrorKind::kInvalidInput,
                     "Nothing was installed: \"" + folder_shown + "\", where the installer keeps the journal of "
                         "an installation, is not the folder an installation makes (" + what +
                         "), and the installer neither follows nor removes it. Whoever put it there removes it, "
                         "or ask an administrator to, then start the installer again.");
}

// Differs from OthersStoppedRun in that there is no installation to put back: the remedy is to
// remove the folder, not to start the installer as that user.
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
  // Shares its kind with DamagedJournal, since the journal is set aside here too, but for another
  // reason: it names something outside the courses beside it. The problem completes the clause
  // after "because" and so brings no full stop.
  return MakeMessage(ErrorKind::kSetAside,
                     "Nothing was installed: the journal of an interrupted installation, \"" + journal_shown +
                         "\", was not followed, because " + problem + ". The installer puts back only what "
                         "lies in the courses beside it; nothing it names was changed. Someone who can write \"" +
                         courses_shown + "\" may have put it there: check the courses in that folder before you "
                         "install into them again. The journal was kept as \"" + kept_shown +
                         "\"; the installer goes on without it from its next start.");
}

}  // namespace mi::msg
