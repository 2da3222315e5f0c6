// The findings of the code that says nothing in words of its own (the transaction's, and the
// few of the course, page and module list code that the person is told more of than their
// reason), said in words.
#include "app/messages.h"

#include <ctime>

#include "app/transaction/findings.h"
#include "course/course_folder.h"
#include "modulelist/module_list.h"
#include "pages/page_check.h"
#include "platform/clock.h"

namespace mi::msg {

namespace {

// A reason followed by what the person does about it, as a sentence of its own.
Error WithWhatToDo(Error error, const char* what_to_do) {
  error.reason += std::string(". ") + what_to_do;
  error.finding = nullptr;  // said: said once, however often the error is said again
  return error;
}

// `error` with the words of the finding it carries, which it then no longer carries: a sentence
// of its own, or the reason said whole; `error` itself where it carries none told in other words.
Error SaidOf(const Error& error) {
  if (error.Found<HiddenPageFile>()) return WithWhatToDo(error, kHiddenPageWhatToDo);
  if (error.Found<ModuleListCutShort>()) return WithWhatToDo(error, kModuleListWhatToDo);
  if (const auto* refusal = error.Found<ShellPathRefusal>()) return ShellFolderRefused(*refusal);
  if (const auto* kept = error.Found<JournalNotFollowed>()) {
    switch (kept->why) {
      case JournalNotFollowed::Why::kCutShortWithChanges:
        return CutJournalWithChanges(kept->journal, kept->problem, kept->courses);
      case JournalNotFollowed::Why::kDamaged:
        return DamagedJournal(kept->journal, kept->problem, kept->courses, kept->kept);
      case JournalNotFollowed::Why::kUntrusted:
        return UntrustedJournal(kept->journal, kept->problem, kept->courses, kept->kept);
    }
  }
  if (const auto* refused = error.Found<JournalFolderRefused>()) {
    switch (refused->why) {
      case JournalFolderRefused::Why::kOthersRun:
        return OthersStoppedRun(refused->user,
                                refused->began ? LocalIso8601(static_cast<std::time_t>(*refused->began)) : "",
                                refused->courses);
      case JournalFolderRefused::Why::kOthersFolder:
        return OthersJournalFolder(refused->user, refused->folder);
      case JournalFolderRefused::Why::kNotAFolder:
        return NoJournalFolder(refused->folder, refused->what);
    }
  }
  if (const auto* away = error.Found<FolderOutOfReach>()) {
    return away->undoing ? PutBackFolderAway(away->folder) : FolderAway(away->folder);
  }
  if (const auto* changed = error.Found<ChangesLeft>()) {
    std::vector<std::string> left;
    for (const auto& file : changed->left) {
      left.push_back(file.old_name.empty() ? LeftCopy(file.file) : LeftRename(file.file, file.old_name));
    }
    return LeftAsTheyAre(left);
  }
  if (const auto* not_put_back = error.Found<NotPutBack>()) {
    Error run = error;
    run.finding = nullptr;
    const Error undo = InWords(not_put_back->undo);
    return not_put_back->stopped ? StoppedButNotPutBack(undo) : FailedAndNotPutBack(std::move(run), undo);
  }
  return error;
}

}  // namespace

Error InWords(const Error& error) {
  if (!error.finding) return error;
  Error said = SaidOf(error);
  // What the run does about it goes by the error's kind, which a caller may have changed (a
  // stopped run that could not be put back is told as a failure).
  said.kind = error.kind;
  return said;
}

}  // namespace mi::msg
