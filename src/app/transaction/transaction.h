// Carries out a run's changes whole or not at all, even across a crash. Before the first
// change, the changes and what it takes to undo them are written to two journals and flushed
// to disk: the files' journal (the identity of each file that a copy takes the place of, copies
// of files that will be replaced) beside the courses, where any installer that reaches them
// finds it, and the registry's journal (the values as they were) in the user's own folder. A
// failure undoes everything at once; a run that was stopped is undone by the next installer to
// reach its courses, and its registry values by its user's next start. Undoing looks at what is
// on disk, so it can itself be stopped and started again, and never takes a course it cannot
// reach for one with nothing to undo. It says nothing to the person: what stops it or holds up a
// start travels as the facts of findings.h, which the caller says in words.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/copy_ahead.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/stop.h"
#include "app/transaction/journal_store.h"
#include "app/transaction/plan.h"

namespace mi {

struct Journal;

// What a start put back of a stopped run: the courses (their folder names) and the package the
// run installed from, where its journal says.
struct PutBack {
  std::set<std::string> courses;
  std::string package_folder;
  std::string run_id;  // the stopped run's, which tells when it began
};

class Transaction {
 public:
  // `user_folder` holds this user's registry journal.
  Transaction(FileSystem& fs, Registry& registry, std::string user_folder);

  // Whether a run of this user's stopped before it was complete: the folder that holds the
  // courses it changed, whose lock the caller takes before RecoverOwn. A registry journal that
  // was never completely written (nothing was changed then) is removed.
  Result<std::optional<std::string>> OwnPending();

  // A stopped run that is still to be put back, this user's own or one beside the courses in
  // `courses_folder`, as its journals tell it (a damaged journal tells nothing but that it is
  // there); reads nothing else and changes nothing. Journals that the next start only tidies
  // away (one never completely written, one of a run that was complete) are not counted.
  Result<std::optional<PutBack>> Pending(const std::string& courses_folder);

  // Whether a stopped run beside the courses in `courses_folder`, if any, is one this start may
  // put back: the refusal RecoverFolder would give for another user's, or for something else at
  // the journal's name, changing nothing.
  Status Followable(const std::string& courses_folder);

  // Puts back what this user's stopped run changed: its registry values, and its files unless
  // somebody did so already. `announce` is called before anything is put back.
  Status RecoverOwn(const std::function<void()>& announce, PutBack* put_back);

  // Puts back the files of a run stopped while it changed courses in `courses_folder` (the caller
  // holds that folder's lock): this user's, or, run as an administrator, any user's, as that
  // user. Another user's run is refused, naming its user, and left as it is. `announce` as
  // above.
  Status RecoverFolder(const std::string& courses_folder, const std::function<void()>& announce, PutBack* put_back);

  // Called with what is being put back ("00130003.rtf To 00100003.rtf") as undoing goes on.
  void SetUndoProgress(std::function<void(const std::string& detail)> progress) { undo_progress_ = std::move(progress); }
  // Called when a run's changes are complete but the removal of its journal could not be
  // confirmed on disk: a machine that stops before the system writes it out may put the run back.
  void SetNotDurable(std::function<void(const Error&)> told) { not_durable_ = std::move(told); }
  // Called once before a run that failed or was stopped puts back what it changed.
  void SetUndoStart(std::function<void()> start) { undo_start_ = std::move(start); }

  // A request to stop, which Execute looks at before each change: once asked for, no change
  // is begun, what was changed is put back, and Execute fails with kStopped. Putting back is
  // never stopped, nor a run whose changes are complete.
  void SetStop(const StopRequest* stop) { stop_ = stop; }

  // Where the plan's copies may be written ahead while its pages are renamed, on a file system
  // that can; none where not given.
  void SetCopyAhead(CopyAhead* copy_ahead) { copy_ahead_ = copy_ahead; }

  // Makes the plan's changes to the courses in `courses_folder`; `progress(done, total)`
  // follows each one. On failure every change is undone: `changed` says whether any change had
  // been begun, `undone` whether putting them back worked (else the next start finishes it).
  Status Execute(InstallPlan plan, const std::string& courses_folder,
                 const std::function<void(size_t, size_t)>& progress, bool* changed, bool* undone);

 private:
  // Writes both journals (the files' in `files_folder`), and copies of the files that will be
  // replaced; changes nothing else.
  Status Prepare(InstallPlan plan, const std::string& files_folder, Journal* journal);
  // Prepare's steps: the plan's renames, with the files it removes going into the journal's
  // folder, in an order that can be made; the folders it creates missing, and every copy's
  // temporary name one the file system takes; copies kept of the files its copies replace; the
  // registry values as they are.
  Result<RenameList> OrderedRenames(NetEffect& files, const std::string& files_folder);
  Status CheckFoldersMissing(const std::vector<std::string>& folders);
  Status CheckCopyNamesFit(const std::vector<FileTransfer>& copies);
  Status KeepReplacedFiles(NetEffect& files, const std::string& files_folder, Journal* journal);
  Status CaptureRegistry(const std::vector<RegistryWrite>& writes, Journal* journal);
  // Makes the changes, recording in `journal` (and after its end line on disk) the renames made
  // and the file each copy made; on failure undoes them.
  Status Apply(Journal& journal, const std::function<void(size_t, size_t)>& progress, bool* undone);
  // Appends one of those records to the files' journal.
  Status Record(const Journal& journal, const std::string& record);
  // Puts back the registry values, then the files (of folders the run created, only the first
  // `folders_made`); tries every step whatever fails.
  Status Undo(const Journal& journal, size_t folders_made);
  // Notes in `put_back` what `journal`, kept in `files_folder`, put back.
  void NotePutBack(const Journal& journal, const std::string& files_folder, PutBack* put_back);
  Status UndoRegistry(const Journal& journal);
  // `records`: the files' journal, where each rename put back is recorded; none for a journal of
  // an earlier version.
  Status UndoFiles(const Journal& journal, size_t folders_made, const std::string& records);
  // Whose the file `id` at the name of `copy` is, when it is not the file that was there before
  // the run: the run's own copy (its recorded file, or, where none was recorded, one that holds
  // what its source holds), the file kept put back already (it holds what the copy kept holds),
  // or someone else's, left as it is.
  enum class FileAtCopy { kTheRuns, kPutBack, kSomeoneElses };
  Result<FileAtCopy> WhoseFile(const Journal::Put& copy, const std::string& id);
  // Fails, changing nothing, when a folder the journal's files are in cannot be reached. When
  // the courses in `courses_folder` (the journal's, at `journal_path`) are there and a folder
  // of theirs is not, the journal is set aside and said.
  Status CheckReachable(const Journal& journal, const std::string& journal_path, const std::string& courses_folder);
  // Holds the journal folder `files_folder` beside the courses in `courses_folder`, where there is
  // one, and makes sure it is followed only by its writer: this user's own, or, where this
  // process may act as others (an administrator), as its writer, which `*switched` then says
  // (the caller goes back with ActAsSelf). Any other user's is refused, naming whose it is.
  Status AsItsWriter(const std::string& files_folder, const std::string& courses_folder, bool* switched);
  // The journal folder at `files_folder`, held, with whose it is; none where there is none. A
  // link or anything but a folder at its name is refused, naming it.
  Result<std::optional<HeldFolderInfo>> HoldJournalFolder(const std::string& files_folder);
  Error OthersJournal(const HeldFolderInfo& held, const std::string& files_folder, const std::string& courses_folder);
  Status RecoverFolderAsWriter(const std::string& courses_folder, const std::function<void()>& announce,
                               PutBack* put_back);
  // Why nothing is installed while a stopped run's folder is away.
  Error Unreachable(const std::string& folder) const;

  FileSystem& fs_;
  Registry& registry_;
  JournalStore store_;
  std::function<void(const std::string&)> undo_progress_;
  std::function<void()> undo_start_;
  std::function<void(const Error&)> not_durable_;
  const StopRequest* stop_ = nullptr;
  CopyAhead* copy_ahead_ = nullptr;
};

}  // namespace mi
